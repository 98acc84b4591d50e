// The page's one entry point: the window's label alone decides which root
// the page is, the mini window's or the main window's.
import { StrictMode, startTransition } from "react";
import { createRoot, type Root } from "react-dom/client";
import { App } from "./App";
import { windowBridge } from "../host/bridges/windowBridge";
import { requestDocument } from "./requestDocument";
import { MiniWindowApp } from "../views/window/MiniWindowApp";
import { ViewBoundary } from "../kit/ViewBoundary";

/** Mounts the root for this window on `#root`; a document without it mounts nothing. */
export function mountPage(doc: Document = document): Root | null {
  const container = doc.getElementById("root");
  if (!container) return null;
  const isMini = windowBridge.isMiniWindow();
  // The main page has asked for the stored document before its first render
  // (earlyDocument.ts, the first module to run; asked here when it has not):
  // the host answers while React builds the page, which stays hidden until
  // the document is in. That first render is a transition, which React makes
  // in slices: between them the page takes the answer in and starts reading
  // the document, where a render in one piece would leave a long history's
  // answer waiting until it ends (measured at 25,000 sessions: the document
  // in 30-60 ms sooner, and on screen about 20 ms sooner).
  requestDocument();
  const root = createRoot(container);
  startTransition(() =>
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
    ),
  );
  return root;
}
