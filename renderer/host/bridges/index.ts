export { storageBridge } from "./storageBridge";
export { windowBridge, type WindowBridge } from "./windowBridge";
export { systemBridge, type SystemBridge } from "./systemBridge";
export { fileBridge, type FileBridge } from "./fileBridge";
export { subscribe } from "./subscription";
export * from "./events";
export type * from "../../model/messages";
