import { useEffect, useState, type RefObject } from "react";

/**
 * Whether an element is at least partly visible inside a scrolling panel.
 * It reads as visible where the engine cannot tell, so nothing that
 * depends on it goes missing there.
 */
export function useInView(target: RefObject<Element>, panel: RefObject<Element>): boolean {
  const [inView, setInView] = useState(true);
  useEffect(() => {
    const element = target.current;
    if (!element || typeof IntersectionObserver === "undefined") return undefined;
    const observer = new IntersectionObserver(
      ([entry]) => setInView(entry ? entry.isIntersecting : true),
      { root: panel.current },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [target, panel]);
  return inView;
}
