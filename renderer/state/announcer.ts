// The page's messages for a screen reader (model/announcements), bound to
// React for the root's live region.
import { announce, announcements, type Announcement } from "../model/announcements";
import { boundHook } from "./boundHook";

export { announce, type Announcement };

export const useAnnouncement = boundHook(announcements);
