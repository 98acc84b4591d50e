import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";

export interface FieldPopupProps {
  /** The field the popup opens from: it lies under it, or over it where there is more room. */
  anchor: RefObject<HTMLElement | null>;
  label: string;
  children: ReactNode;
}

const margin = 8;

/**
 * A panel opened from a field, drawn over the page in the page's own
 * colours. It is a popover in the top layer: the cards and the scrolling
 * parts of a dialog it opens from would otherwise cut it. It stays in the
 * field's own part of the document, so a screen reader finds it inside an
 * open dialog, where it is.
 */
export function FieldPopup({ anchor, label, children }: FieldPopupProps) {
  const panel = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const element = panel.current;
    if (!element) return;
    // An engine without popovers draws the panel in place. (React 18 knows
    // no popover attribute, so it is set here, before the first paint.)
    if (typeof element.showPopover === "function") {
      element.setAttribute("popover", "manual");
      element.showPopover();
    }
    const place = () => {
      const field = anchor.current?.getBoundingClientRect();
      if (!field) return;
      const { width, height } = element.getBoundingClientRect();
      const below = window.innerHeight - field.bottom;
      const top =
        below >= height + margin || below >= field.top
          ? field.bottom + 4
          : Math.max(margin, field.top - 4 - height);
      const left = Math.min(
        Math.max(margin, field.left),
        Math.max(margin, window.innerWidth - width - margin),
      );
      element.style.top = `${Math.round(top)}px`;
      element.style.left = `${Math.round(left)}px`;
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [anchor]);

  return (
    <div ref={panel} role="dialog" aria-label={label} className="field-popup">
      {children}
    </div>
  );
}
