// Whether the desktop composites windows, so a see-through window shows
// what lies behind it. The host gives the page the answer at load, keeps it
// current, and tells a listening page when a compositor starts or stops.
import { useEffect, useState } from "react";
import { windowBridge } from "../../host/bridges/windowBridge";

export function useScreenCompositing(): boolean {
  const [composited, setComposited] = useState(windowBridge.isScreenComposited);
  useEffect(() => {
    let active = true;
    let stop: (() => void) | null = null;
    windowBridge
      .onCompositingChange((value) => {
        if (active) setComposited(value);
      })
      .then(
        (unlisten) => {
          if (!active) {
            unlisten();
            return;
          }
          stop = unlisten;
          // A change between the page's load and this moment came without an
          // event; the host has updated the value by now.
          setComposited(windowBridge.isScreenComposited());
        },
        (error: unknown) => console.warn("No se pudo seguir el compositor del escritorio:", error),
      );
    return () => {
      active = false;
      stop?.();
    };
  }, []);
  return composited;
}
