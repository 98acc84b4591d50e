export { storageBridge } from "./storageBridge";
export { windowBridge, type WindowBridge } from "./windowBridge";
export { systemBridge, type SystemBridge } from "./systemBridge";
export { subscribe } from "./subscription";
export * from "./events";
export type * from "./types";
