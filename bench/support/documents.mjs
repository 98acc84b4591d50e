// The stored document the program benchmarks start with: a year of
// pomodoros with notes, a distraction, warnings and ratings, the shape a
// long history has.

/**
 * The data file's text with `count` sessions in it, and the other top-level
 * members of `members` (presets, settings…) beside them.
 */
export function documentWithSessions(count, members = {}) {
  const sessions = [];
  for (let index = 0; index < count; index++) {
    const month = String(1 + (index % 12)).padStart(2, "0");
    const day = String(1 + (index % 28)).padStart(2, "0");
    const hour = String(8 + (index % 10)).padStart(2, "0");
    const started = `2025-${month}-${day}T${hour}:00:00.000Z`;
    sessions.push({
      id: `sess_${1760000000000 + index}_ab12c`,
      projectId: "proj-deepwork",
      startedAt: started,
      endedAt: `2025-${month}-${day}T${hour}:25:00.000Z`,
      durationSec: 1500,
      type: "pomodoro",
      note: `Sesión de trabajo número ${index}`,
      distractions: [{ id: `d${index}`, category: "móvil", at: started }],
      blockerWarnings: index % 3,
      focusRating: 1 + (index % 5),
    });
  }
  return JSON.stringify({ schemaVersion: 2, ...members, sessions });
}
