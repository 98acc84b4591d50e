// The mini page's link with the main page: it listens for snapshots, asks
// for one at once and every 500 ms until the first arrives, and reports a
// main page that stays silent for five seconds. The requests go on after the
// report, so a main page that comes up late is still found.
import { useEffect, useState } from "react";
import type { UnlistenFn } from "../../host/host";
import type { MiniSnapshot } from "../../model/messages";
import { windowBridge } from "../../host/bridges/windowBridge";
import { failureText } from "./failureText";

export const requestIntervalMs = 500;
export const connectTimeoutMs = 5000;
export const connectTimeoutText = "No se pudo conectar con el temporizador principal.";

export interface MiniConnection {
  snapshot: MiniSnapshot | null;
  connectionError: string | null;
}

export function useMiniConnection(): MiniConnection {
  const [snapshot, setSnapshot] = useState<MiniSnapshot | null>(null);
  const [connectionError, setConnectionError] = useState<string | null>(null);

  useEffect(() => {
    let active = true;
    let received = false;
    let unlisten: UnlistenFn | null = null;
    let retry: ReturnType<typeof setInterval> | undefined;
    let timeout: ReturnType<typeof setTimeout> | undefined;

    const fail = (error: unknown) => {
      if (active) setConnectionError(failureText(error));
    };
    const request = () => {
      windowBridge.requestMiniSnapshot().catch(fail);
    };

    windowBridge
      .onMiniSnapshot((next) => {
        if (!active) return;
        received = true;
        clearInterval(retry);
        setConnectionError(null);
        // The latest to arrive wins; events between windows keep their order.
        setSnapshot(next);
      })
      .then((stop) => {
        if (!active) {
          stop();
          return;
        }
        unlisten = stop;
        request();
        retry = setInterval(() => {
          if (received) clearInterval(retry);
          else request();
        }, requestIntervalMs);
        timeout = setTimeout(() => {
          if (active && !received) setConnectionError(connectTimeoutText);
        }, connectTimeoutMs);
      }, fail);

    return () => {
      active = false;
      unlisten?.();
      clearInterval(retry);
      clearTimeout(timeout);
    };
  }, []);

  return { snapshot, connectionError };
}
