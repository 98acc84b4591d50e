// The page's one entry point: the window's label alone decides which root
// the page is, the mini window's or the main window's.
import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { App } from "./App";
import { windowBridge } from "../host/bridges/windowBridge";
import { useDataStore } from "../state/dataStore";
import { MiniWindowApp } from "../views/window/MiniWindowApp";
import { ViewBoundary } from "../kit/ViewBoundary";

/** Mounts the root for this window on `#root`; a document without it mounts nothing. */
export function mountPage(doc: Document = document): Root | null {
  const container = doc.getElementById("root");
  if (!container) return null;
  const isMini = windowBridge.isMiniWindow();
  // The main page asks for the stored document before its first render: the
  // host answers while React builds the page, which stays hidden until the
  // document is in.
  if (!isMini) void useDataStore.getState().loadData();
  const root = createRoot(container);
  root.render(
    <StrictMode>
      {isMini ? (
        <ViewBoundary>
          <MiniWindowApp />
        </ViewBoundary>
      ) : (
        <App />
      )}
    </StrictMode>,
  );
  return root;
}
