// The statistics' index of a 100,000-session history brought up to date
// after one new, edited or deleted session, and the view's figures read
// from it: the index alone (workIndexOf), the figures that the view asks
// for on the year, and the concentration figures, which cover the whole
// history whatever the period.
import { bench, describe } from "vitest";
import { withReplaced } from "../model/listChanges";
import { focusAnalyticsOf } from "../model/statistics/focusAnalytics";
import { workIndexOf } from "../model/statistics/statisticsIndex";
import type { Session } from "../model/types";
import { projects, tasks } from "./history";
import { yearViewFigures } from "./statsFigures";
import { COUNT, NOW, sessionChanges, sessions } from "./viewKit";

const focusOf = (list: Session[]) => void focusAnalyticsOf(workIndexOf(list), projects, tasks, NOW);

const changes = sessionChanges(sessions);
// Each bench starts from the history indexed once, as the open view has it.
const fromIndexed = {
  setup: () => {
    changes.reset();
    workIndexOf(sessions);
    yearViewFigures(sessions);
  },
};

describe(`statistics index, ${COUNT.toLocaleString("en")} sessions`, () => {
  bench("index of records already indexed", () => {
    workIndexOf(sessions);
  });
  bench("index after a new session", () => void workIndexOf(changes.added()), fromIndexed);
  bench("index after an edited session", () => void workIndexOf(changes.edited()), fromIndexed);
  bench("index after a deleted session", () => void workIndexOf(changes.deleted()), fromIndexed);
  bench(
    "index after a session's times edited",
    () => void workIndexOf(changes.editedTimes()),
    fromIndexed,
  );
  // A list that comes without a change (an import, a document replaced) is built anew.
  bench("index of the same records in a list without a change", () => {
    workIndexOf(sessions.slice());
  });
  bench("figures after a new session", () => yearViewFigures(changes.added()), fromIndexed);
  bench("figures after an edited session", () => yearViewFigures(changes.edited()), fromIndexed);
  bench("figures after a deleted session", () => yearViewFigures(changes.deleted()), fromIndexed);
  bench("concentration figures after a new session", () => focusOf(changes.added()), fromIndexed);
  bench("concentration figures after an edit", () => focusOf(changes.edited()), fromIndexed);
  bench("concentration figures after a deletion", () => focusOf(changes.deleted()), fromIndexed);
  bench(
    "concentration figures after a session's times edited",
    () => focusOf(changes.editedTimes()),
    fromIndexed,
  );
  // The latest session is the first of its project, hour and weekday: those
  // keys are looked up again among the sessions after it.
  let rating = 0;
  bench(
    "concentration figures after the latest session's rating edited",
    () => {
      rating = (rating % 5) + 1;
      const list = changes.current();
      const latest = list.find((session) => session.type === "pomodoro");
      const next = withReplaced(
        list,
        (session) => session === latest,
        (session) => ({ ...session, focusRating: rating }),
      );
      changes.reset(next);
      focusOf(next);
    },
    fromIndexed,
  );
  // The same records in a list without a change: the index and the sums made anew.
  bench("concentration figures of a list without a change", () => focusOf(sessions.slice()));
  // What the store's own change costs before any view reads it.
  bench("the store's new list: edited (map)", () => void changes.edited());
  bench("the store's new list: deleted (filter)", () => void changes.deleted());
});
