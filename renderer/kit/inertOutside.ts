// While a modal dialog is open the rest of the page is out of reach: no
// pointer, no Tab and no screen reader gets there, as with a desktop
// dialog. `aria-modal` alone is not enough: the engine's accessibility tree
// keeps the page behind, and a screen reader reaches it first.
//
// Everything beside the dialog's branch, at every level up to the body, is
// made inert; what was inert before stays so when the dialog closes. Two
// parts of the page stay live: the live region, which must still be heard,
// and what is marked to stand above every dialog (the focus rating).

const staysLive = "[data-stays-live]";

// How many open dialogs hold each element inert: one dialog over another
// must not free the page when the upper one closes.
const holds = new Map<Element, number>();

/** Makes the page outside `dialog` inert; answers the undo. */
export function makeOutsideInert(dialog: Element): () => void {
  const held: Element[] = [];
  for (let node: Element | null = dialog; node && node !== document.body;) {
    const parent: Element | null = node.parentElement;
    if (!parent) break;
    for (const sibling of parent.children) {
      if (sibling === node || sibling.matches(staysLive) || sibling.querySelector(staysLive)) {
        continue;
      }
      const count = holds.get(sibling);
      if (count === undefined) {
        if (sibling.hasAttribute("inert")) continue;
        sibling.setAttribute("inert", "");
      }
      holds.set(sibling, (count ?? 0) + 1);
      held.push(sibling);
    }
    node = parent;
  }
  return () => {
    for (const element of held) {
      const count = (holds.get(element) ?? 1) - 1;
      if (count > 0) {
        holds.set(element, count);
      } else {
        holds.delete(element);
        element.removeAttribute("inert");
      }
    }
  };
}
