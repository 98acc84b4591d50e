// The statistics view recomputes its figures from every recorded session
// whenever the records change, so they must keep the view interactive at
// 10,000 sessions and usable at 100,000. The history spans three years
// (about nine or ninety sessions a day), with ratings, distractions, tasks
// and a sixth of breaks.
import { bench, describe } from "vitest";
import { focusAnalytics } from "../model/statistics/focusAnalytics";
import { dailySeries, periodRange, periodSummary } from "../model/statistics/statistics";
import { history, NOW, projects, tasks } from "./history";
import { yearViewFigures } from "./statsFigures";

const year = periodRange("year", undefined, undefined, NOW);
const month = periodRange("month", undefined, undefined, NOW);

for (const count of [10_000, 100_000]) {
  const sessions = history(count);
  describe(`${count.toLocaleString("en")} sessions over three years`, () => {
    bench("periodSummary (year)", () => {
      periodSummary(sessions, projects, year);
    });
    bench("periodSummary (month)", () => {
      periodSummary(sessions, projects, month);
    });
    bench("dailySeries (year)", () => {
      dailySeries(sessions, year);
    });
    bench("focusAnalytics", () => {
      focusAnalytics(sessions, projects, tasks, NOW);
    });
    bench("whole statistics view (year)", () => {
      yearViewFigures(sessions);
    });
    // Recording a session puts a new list in the store; the records in it are the same objects.
    bench("whole statistics view after a new session", () => {
      yearViewFigures([{ ...sessions[0], id: "sess_new" }, ...sessions]);
    });
    // The first render after loading meets every record for the first time.
    bench("copying the records (baseline of the next one)", () => {
      sessions.map((session) => ({ ...session }));
    });
    bench("whole statistics view, records never seen", () => {
      yearViewFigures(sessions.map((session) => ({ ...session })));
    });
  });
}
