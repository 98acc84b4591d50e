import { useEffect, useState } from "react";
import { subscribe } from "../../host/bridges/subscription";
import { systemBridge } from "../../host/bridges/systemBridge";

/**
 * Whether a panel shows the tray icon, as the host tells it: true until the
 * host says otherwise, so a desktop with a tray never sees the note flash.
 */
export function useTrayShown(): boolean {
  const [shown, setShown] = useState(true);
  useEffect(() => subscribe(systemBridge.onTrayShown, setShown), []);
  return shown;
}
