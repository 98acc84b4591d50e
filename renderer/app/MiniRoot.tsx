// The mini window's root until its page exists: it marks the document as the
// mini window's (transparent, full size) and shows nothing, so the window
// stays empty instead of drawing a half-built main page.
import { useEffect } from "react";

export function MiniRoot() {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.add("mini-window");
    return () => root.classList.remove("mini-window");
  }, []);
  return null;
}
