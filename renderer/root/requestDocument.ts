// Asks the host for the stored document as soon as the page's script runs,
// before the rest of the page (React's renderer, the views, the kit) is even
// evaluated: with a long history the answer takes longer to come in than
// anything else the first view waits for. The main window only; the mini
// window's page shows the snapshot the main window publishes.
import { windowBridge } from "../host/bridges/windowBridge";
import { useDataStore } from "../state/dataStore";

export function requestDocument(): void {
  if (windowBridge.isMiniWindow()) return;
  const { isLoaded, isLoading, loadData } = useDataStore.getState();
  if (!isLoaded && !isLoading) void loadData();
}
