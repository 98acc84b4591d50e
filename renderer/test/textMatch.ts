// Finds text as a reader sees it when a line is split over several elements
// (a figure in bold inside a sentence): the innermost element whose whole
// text is the given one.
import { screen } from "@testing-library/react";

function innermostWithText(text: string) {
  return (_content: string, element: Element | null): boolean => {
    if (!element || element.textContent !== text) return false;
    return Array.from(element.children).every((child) => child.textContent !== text);
  };
}

export function getByFullText(text: string): HTMLElement {
  return screen.getByText(innermostWithText(text));
}

export function queryByFullText(text: string): HTMLElement | null {
  return screen.queryByText(innermostWithText(text));
}
