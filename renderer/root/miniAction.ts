// What the main page accepts from the mini window. Events between the
// windows carry whatever a page sends, so a message is read, not trusted:
// only the three actions exist, and a distraction names one of the six
// categories (anything else is recorded as "otra", the default), so nothing
// reaches the document that the program's own export would later refuse.
import { defaultDistractionCategory, isDistractionCategory } from "../model/types";
import type { MiniAction } from "../model/messages";

export function readMiniAction(payload: unknown): MiniAction | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { type, category } = payload as { type?: unknown; category?: unknown };
  if (type === "toggle" || type === "skip") return { type };
  if (type === "distraction") {
    return {
      type,
      category: isDistractionCategory(category) ? category : defaultDistractionCategory,
    };
  }
  return null;
}
