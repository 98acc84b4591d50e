// Whether the desktop composites windows, so a see-through window shows
// what lies behind it. The host says so at page load and again whenever a
// compositor starts or stops.
import { useEffect, useState } from "react";
import { subscribe } from "../app/bridges/subscription";
import { windowBridge } from "../app/bridges/windowBridge";

export function useScreenCompositing(): boolean {
  const [composited, setComposited] = useState(windowBridge.isScreenComposited);
  useEffect(() => subscribe(windowBridge.onCompositingChange, setComposited), []);
  return composited;
}
