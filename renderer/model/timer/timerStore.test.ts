import { describe, expect, it, vi } from "vitest";
import type { ActiveTimer, Task } from "../types";
import { builtInPresets } from "../defaults";
import { createTimerHarness, settle, START_MS } from "./timerTestKit";
import { createTimerStore } from "./timerStore";
import { timerTitle, timerTitleClock } from "./title";

const MINUTE = 60_000;

function task(changes: Partial<Task> & { id: string }): Task {
  return {
    title: "Tarea",
    status: "pendiente",
    createdAt: "2026-01-01T00:00:00.000Z",
    completedAt: null,
    order: 0,
    ...changes,
  };
}

describe("start, pause and resume", () => {
  it("counts whole seconds of each stretch and keeps the key and warnings across a pause", () => {
    const t = createTimerHarness();
    const { store } = t;
    store.getState().start();
    expect(store.getState()).toMatchObject({ status: "running", startedTimestamp: START_MS });
    const key = store.getState().blockerSessionKey;
    expect(key).toMatch(/^[0-9a-f-]{36}$/);

    t.run(10_400);
    store.getState().recordBlockerWarning();
    store.getState().pause();
    expect(store.getState()).toMatchObject({
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 10,
      blockerWarnings: 1,
    });
    expect(t.data.state.activeTimer).toMatchObject({
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 10,
      blockerSessionKey: key,
    });

    t.advance(5 * MINUTE);
    store.getState().resume();
    expect(store.getState()).toMatchObject({ blockerSessionKey: key, blockerWarnings: 1 });
    t.run(2_000);
    expect(store.getState().elapsedSec).toBe(12);

    store.getState().reset();
    store.getState().start();
    expect(store.getState().blockerSessionKey).not.toBe(key);
    expect(store.getState().blockerWarnings).toBe(0);
  });

  it("stores the running timer at start with its heartbeat equal to the start time", () => {
    const t = createTimerHarness();
    t.store.getState().setTask("");
    t.store.getState().start();
    expect(t.data.timerWrites()).toEqual([
      expect.objectContaining({
        status: "running",
        startedTimestamp: START_MS,
        lastHeartbeat: START_MS,
      }),
    ]);
  });

  it("ignores start while running, which would drop the running stretch", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(30_000);
    const before = t.data.writes.length;
    t.store.getState().start();
    expect(t.store.getState().startedTimestamp).toBe(START_MS);
    expect(t.data.writes).toHaveLength(before);
    t.run(1_000);
    expect(t.store.getState().elapsedSec).toBe(31);
  });

  it("gives breaks no blocker key and does not count warnings outside a running work phase", () => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("shortBreak");
    t.store.getState().start();
    expect(t.store.getState().blockerSessionKey).toBeNull();
    t.store.getState().recordBlockerWarning();
    t.store.getState().recordDistraction("ruido");
    expect(t.store.getState()).toMatchObject({ blockerWarnings: 0, distractions: [] });

    t.store.getState().setTimerType("pomodoro");
    t.store.getState().start();
    t.store.getState().pause();
    t.store.getState().recordBlockerWarning();
    t.store.getState().recordDistraction("móvil");
    t.store.getState().recordDistraction("nada");
    expect(t.store.getState().blockerWarnings).toBe(0);
    expect(t.store.getState().distractions).toEqual([
      { at: new Date(START_MS).toISOString(), category: "móvil" },
      { at: new Date(START_MS).toISOString(), category: "otra" },
    ]);
    expect(t.data.state.activeTimer?.distractions).toHaveLength(2);
  });

  it("never counts a negative stretch when the clock is set backwards", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(20_000);
    t.advance(-10 * MINUTE);
    t.store.getState().tick();
    expect(t.store.getState()).toMatchObject({ elapsedSec: 0, remainingSec: 1500, progress: 0 });
    t.store.getState().pause();
    expect(t.store.getState().accumulatedElapsedSec).toBe(0);

    t.store.getState().resume();
    t.run(7_000);
    t.store.getState().pause();
    t.store.getState().resume();
    t.advance(-MINUTE);
    t.store.getState().pause();
    expect(t.store.getState().accumulatedElapsedSec).toBe(7);
  });
});

describe("cancelling and skipping", () => {
  it.each([
    { ms: 59_900, recorded: false },
    { ms: 60_000, recorded: true },
  ])("cancelling after $ms ms records: $recorded", async ({ ms, recorded }) => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(ms);
    t.store.getState().pause();
    t.store.getState().reset();
    await settle();
    expect(t.data.sessionWrites()).toEqual(
      recorded ? [expect.objectContaining({ durationSec: 60, note: "[Sesión cancelada]" })] : [],
    );
    expect(t.store.getState()).toMatchObject({
      status: "idle",
      elapsedSec: 0,
      accumulatedElapsedSec: 0,
      remainingSec: 1500,
      blockerSessionKey: null,
    });
    expect(t.data.state.activeTimer).toBeNull();
    expect(t.data.state.pendingRatingSessionId).toBeNull();
  });

  it.each([
    { how: "completed", note: "", expected: { note: "" } },
    { how: "cancelled", note: "", expected: { note: "[Sesión cancelada]" } },
    { how: "cancelled", note: "foco", expected: { note: "[Cancelado] foco" } },
    { how: "skipped", note: "", expected: {} },
    { how: "skipped", note: "foco", expected: { note: "[Salto de fase] foco" } },
  ])("a $how phase with note '$note'", async ({ how, note, expected }) => {
    const t = createTimerHarness();
    t.store.getState().setNote(note);
    t.store.getState().start();
    t.run(how === "completed" ? 25 * MINUTE : 2 * MINUTE);
    if (how === "cancelled") t.store.getState().reset();
    if (how === "skipped") t.store.getState().skipPhase();
    await settle();
    const [session] = t.data.sessionWrites();
    expect(t.data.sessionWrites()).toHaveLength(1);
    if ("note" in expected) expect(session.note).toBe(expected.note);
    else expect(session).not.toHaveProperty("note");
  });

  it.each(["reset", "skipPhase"] as const)(
    "%s between two ticks records the time on the clock, not the last tick's",
    async (end) => {
      const t = createTimerHarness();
      t.store.getState().start();
      // The page ticks once a second, and the tick due at 91 s is late: the
      // clock reads 91.9 s. And 60.7 s in, a phase that the last tick found
      // shorter than a minute is not.
      t.run(90 * 1000, 1000);
      t.advance(1900);
      t.store.getState()[end]();
      await settle();
      expect(t.data.sessionWrites().map((session) => session.durationSec)).toEqual([91]);

      const short = createTimerHarness();
      short.store.getState().start();
      short.run(59 * 1000, 1000);
      short.advance(1700);
      short.store.getState()[end]();
      await settle();
      expect(short.data.sessionWrites().map((session) => session.durationSec)).toEqual([60]);
    },
  );

  it("starts nothing while the stored document is still being read", async () => {
    const t = createTimerHarness();
    t.data.state.isLoaded = false;
    t.store.getState().start();
    await settle();
    expect(t.store.getState().status).toBe("idle");
    expect(t.data.state.activeTimer ?? null).toBeNull();
    t.data.state.isLoaded = true;
    t.store.getState().start();
    expect(t.store.getState().status).toBe("running");
  });

  it("does not take a click event handed to reset or skip as a reason to drop the record", async () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(2 * MINUTE);
    (t.store.getState().reset as (flag: unknown) => void)({ type: "click" });
    await settle();
    expect(t.data.sessionWrites()).toHaveLength(1);
  });

  it("skips a stopwatch after 2 minutes into one session and an idle stopwatch", async () => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("stopwatch");
    t.store.getState().setNote("lectura");
    t.store.getState().start();
    t.run(2 * MINUTE);
    t.store.getState().skipPhase();
    await settle();
    expect(t.data.sessionWrites()).toEqual([
      expect.objectContaining({
        type: "stopwatch",
        durationSec: 120,
        note: "[Salto de fase] lectura",
      }),
    ]);
    expect(t.store.getState()).toMatchObject({
      type: "stopwatch",
      status: "idle",
      targetDurationSec: 0,
    });
    expect(t.data.state.pendingRatingSessionId).toBe("sess_1");
  });

  it("skips an idle pomodoro to its break without a record and stores null", () => {
    const t = createTimerHarness();
    t.store.getState().skipPhase();
    expect(t.store.getState()).toMatchObject({
      type: "shortBreak",
      remainingSec: 300,
      status: "idle",
    });
    expect(t.data.writes).toEqual([{ kind: "activeTimer", timer: null }]);
  });
});

describe("the end of a phase", () => {
  it("runs four pomodoros, then a long break, then cycle 1, also past the preset's cycles", () => {
    const t = createTimerHarness();
    const seen: string[] = [];
    for (let phase = 0; phase < 9; phase += 1) {
      const { type, currentCycle, targetDurationSec } = t.store.getState();
      seen.push(`${type}#${currentCycle}`);
      t.store.getState().start();
      t.run(targetDurationSec * 1000, 1000);
    }
    expect(seen).toEqual([
      "pomodoro#1",
      "shortBreak#1",
      "pomodoro#2",
      "shortBreak#2",
      "pomodoro#3",
      "shortBreak#3",
      "pomodoro#4",
      "longBreak#4",
      "pomodoro#1",
    ]);

    const beyond = createTimerHarness();
    beyond.store.getState().recoverTimer({
      ...(beyond.data.state.activeTimer ?? {}),
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 0,
      targetDurationSec: 1500,
      projectId: "proj-deepwork",
      distractions: [],
      blockerWarnings: 0,
      presetId: "preset-classic",
      currentCycle: 6,
      note: "",
      lastHeartbeat: START_MS,
    });
    beyond.store.getState().skipPhase();
    expect(beyond.store.getState()).toMatchObject({ type: "longBreak", currentCycle: 6 });
  });

  it.each([
    { type: "pomodoro", settings: { autoStartBreaks: true }, next: "shortBreak", running: true },
    {
      type: "pomodoro",
      settings: { autoStartBreaks: false, autoStartWork: true },
      next: "shortBreak",
      running: false,
    },
    { type: "shortBreak", settings: { autoStartWork: true }, next: "pomodoro", running: true },
    { type: "longBreak", settings: { autoStartWork: true }, next: "pomodoro", running: true },
    { type: "shortBreak", settings: { autoStartBreaks: true }, next: "pomodoro", running: false },
    {
      type: "countdown",
      settings: { autoStartBreaks: true, autoStartWork: true },
      next: "countdown",
      running: false,
    },
  ] as const)(
    "a completed $type with $settings: $next running $running",
    ({ type, settings, next, running }) => {
      const t = createTimerHarness({ settings });
      t.store.getState().setTimerType(type);
      t.store.getState().start();
      t.run(t.store.getState().targetDurationSec * 1000);
      expect(t.store.getState().type).toBe(next);
      expect(t.store.getState().status).toBe(running ? "running" : "idle");
      expect(t.data.state.activeTimer?.status ?? null).toBe(running ? "running" : null);
      if (type === "countdown") expect(t.store.getState().targetDurationSec).toBe(1800);
    },
  );

  it.each([
    { case: "completed pomodoro", type: "pomodoro", end: "complete", settings: {}, asked: true },
    { case: "completed countdown", type: "countdown", end: "complete", settings: {}, asked: true },
    {
      case: "ratings off",
      type: "pomodoro",
      end: "complete",
      settings: { enableFocusRating: false },
      asked: false,
    },
    { case: "completed break", type: "shortBreak", end: "complete", settings: {}, asked: false },
    { case: "cancelled pomodoro", type: "pomodoro", end: "cancel", settings: {}, asked: false },
    { case: "skipped pomodoro", type: "pomodoro", end: "skip", settings: {}, asked: true },
    { case: "skipped break", type: "longBreak", end: "skip", settings: {}, asked: false },
  ] as const)("focus rating for a $case: $asked", async ({ type, end, settings, asked }) => {
    const t = createTimerHarness({ settings });
    t.store.getState().setTimerType(type);
    t.store.getState().start();
    t.run(end === "complete" ? t.store.getState().targetDurationSec * 1000 : 3 * MINUTE);
    if (end === "cancel") t.store.getState().reset();
    if (end === "skip") t.store.getState().skipPhase();
    expect(t.data.state.pendingRatingSessionId).toBeNull();
    await settle();
    expect(t.data.sessionWrites()).toHaveLength(1);
    expect(t.data.state.pendingRatingSessionId).toBe(asked ? "sess_1" : null);
  });

  it("asks for a rating of a one-minute countdown completed at exactly 60 s", async () => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("countdown");
    t.store.getState().setCustomCountdownDuration(1);
    t.store.getState().start();
    t.run(MINUTE);
    await settle();
    expect(t.data.sessionWrites()).toEqual([expect.objectContaining({ durationSec: 60 })]);
    expect(t.data.state.pendingRatingSessionId).toBe("sess_1");
  });

  it("plays the chosen tone and shows the texts of the phase that ended", () => {
    const t = createTimerHarness({ settings: { soundTone: "marimba", soundVolume: 0.3 } });
    t.store.getState().setTimerType("shortBreak");
    t.store.getState().start();
    t.run(5 * MINUTE);
    t.store.getState().start();
    t.run(25 * MINUTE);
    expect(t.tones).toEqual([
      { tone: "marimba", volume: 0.3 },
      { tone: "marimba", volume: 0.3 },
    ]);
    expect(t.notifications).toEqual([
      {
        title: "¡Descanso Finalizado!",
        body: "Es hora de volver al foco. ¿Listo para la siguiente ronda?",
      },
      {
        title: "¡Sesión de Enfoque Completada!",
        body: "Gran trabajo. Tómate un respiro para despejar tu mente.",
      },
    ]);

    const quiet = createTimerHarness({ settings: { sound: false } });
    quiet.store.getState().start();
    quiet.run(25 * MINUTE);
    expect(quiet.tones).toEqual([]);
    expect(quiet.notifications).toHaveLength(1);
  });

  it("writes the session with no active timer, then null, then the automatically started phase", async () => {
    const t = createTimerHarness({ settings: { autoStartBreaks: true } });
    t.store.getState().start();
    t.run(25 * MINUTE - 1_000, 1000);
    t.data.writes.length = 0;
    t.run(1_000, 1000);
    expect(t.data.writes.map((write) => write.kind)).toEqual([
      "activeTimer",
      "session",
      "activeTimer",
      "activeTimer",
    ]);
    const [heartbeat, session, cleared, started] = t.data.writes as unknown as [
      { timer: ActiveTimer },
      { activeTimer: ActiveTimer | null; session: { durationSec: number; type: string } },
      { timer: null },
      { timer: ActiveTimer },
    ];
    expect(heartbeat.timer).toMatchObject({ type: "pomodoro", status: "running" });
    expect(session.activeTimer).toBeNull();
    expect(session.session).toMatchObject({ type: "pomodoro", durationSec: 1500 });
    expect(cleared.timer).toBeNull();
    expect(started.timer).toMatchObject({ type: "shortBreak", status: "running" });
    await settle();
    expect(t.data.state.pendingRatingSessionId).toBe("sess_1");
  });

  it("records a phase whose end is noticed after the machine slept with its target, ending when it was reached", async () => {
    const t = createTimerHarness({ settings: { autoStartBreaks: true } });
    t.store.getState().start();
    t.run(10 * MINUTE);
    t.advance(3 * 60 * MINUTE);
    t.store.getState().tick();
    await settle();
    const reachedAt = START_MS + 25 * MINUTE;
    expect(t.data.sessionWrites()).toEqual([
      expect.objectContaining({
        durationSec: 1500,
        startedAt: new Date(START_MS).toISOString(),
        endedAt: new Date(reachedAt).toISOString(),
      }),
    ]);
    expect(t.store.getState()).toMatchObject({
      type: "shortBreak",
      status: "running",
      startedTimestamp: t.now(),
    });
  });

  it("lets the stopwatch count up without end", async () => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("stopwatch");
    t.store.getState().start();
    t.run(3 * 60 * MINUTE, 1000);
    await settle();
    expect(t.store.getState()).toMatchObject({
      status: "running",
      elapsedSec: 10_800,
      remainingSec: 0,
      progress: 0,
    });
    expect(t.data.sessionWrites()).toEqual([]);
    expect(t.lastTitle()).toBe("180:00 - Deep Work | Quillmet");
  });

  it("still ends, records and moves on when the tone and the notification fail", async () => {
    const t = createTimerHarness({ settings: { autoStartBreaks: true } });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    t.deps.playSound = () => {
      throw new Error("audio context closed");
    };
    t.deps.notify = () => Promise.reject(new Error("no notification server"));
    t.store.getState().start();
    t.run(25 * MINUTE);
    await settle();
    expect(t.data.sessionWrites()).toHaveLength(1);
    expect(t.store.getState()).toMatchObject({ type: "shortBreak", status: "running" });
    expect(errors.mock.calls.map((call) => call[0])).toEqual([
      "No se pudo reproducir el sonido:",
      "No se pudo mostrar la notificación:",
    ]);
  });

  it("keeps running when a save is rejected", async () => {
    const t = createTimerHarness();
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    t.data.state.saveActiveTimer = () => Promise.reject("Command save_storage_data not allowed");
    t.data.state.addSession = () => Promise.reject("El estado del almacenamiento está bloqueado");
    t.store.getState().start();
    t.run(25 * MINUTE);
    await settle();
    expect(t.store.getState()).toMatchObject({ type: "shortBreak", status: "idle" });
    expect(t.data.state.pendingRatingSessionId).toBeNull();
    expect(errors).toHaveBeenCalledWith(
      "No se pudo guardar la sesión:",
      "El estado del almacenamiento está bloqueado",
    );
  });
});

describe("heartbeat", () => {
  it.each([
    { tickMs: 250, case: "four ticks a second" },
    { tickMs: 1000, case: "a hidden window ticking once a second" },
    { tickMs: 1300, case: "ticks that miss the exact second" },
  ])("stores once per five-second mark with $case", ({ tickMs }) => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(60_000, tickMs);
    const timers = t.data.timerWrites();
    // The start and one heartbeat for each of the marks 5, 10 ... 60.
    expect(timers).toHaveLength(13);
    expect(
      timers.every(
        (timer) => timer?.startedTimestamp === START_MS && timer.accumulatedElapsedSec === 0,
      ),
    ).toBe(true);
    const beats = timers
      .slice(1)
      .map((timer) => Math.floor((timer!.lastHeartbeat - START_MS) / 1000));
    expect(
      beats.every((second, index) => second >= (index + 1) * 5 && second < (index + 1) * 5 + 2),
    ).toBe(true);
  });

  it("starts counting marks again from the elapsed time of a resume", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(7_000);
    t.store.getState().pause();
    t.data.writes.length = 0;
    t.store.getState().resume();
    t.run(2_900);
    expect(t.data.timerWrites()).toHaveLength(1);
    t.run(200);
    expect(t.data.timerWrites()).toHaveLength(2);
    expect(t.data.timerWrites()[1]).toMatchObject({ accumulatedElapsedSec: 7, status: "running" });
  });
});

describe("choosing type, preset, countdown, project and task", () => {
  it("cancels a running phase when another type is chosen", async () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(2 * MINUTE);
    t.store.getState().setTimerType("countdown");
    await settle();
    expect(t.data.sessionWrites()).toEqual([
      expect.objectContaining({ type: "pomodoro", note: "[Sesión cancelada]" }),
    ]);
    expect(t.store.getState()).toMatchObject({
      type: "countdown",
      status: "idle",
      targetDurationSec: 1800,
    });
    expect(t.data.state.activeTimer).toBeNull();
  });

  it("cancels a running or paused phase when its own type is chosen again", async () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(2 * MINUTE);
    t.store.getState().setTimerType("pomodoro");
    expect(t.store.getState()).toMatchObject({ type: "pomodoro", status: "idle", elapsedSec: 0 });

    t.store.getState().start();
    t.run(30_000);
    t.store.getState().pause();
    t.store.getState().setTimerType("pomodoro");
    await settle();
    expect(t.store.getState().status).toBe("idle");
    // Only the first phase had the minute that makes a record.
    expect(t.data.sessionWrites()).toEqual([
      expect.objectContaining({ type: "pomodoro", note: "[Sesión cancelada]" }),
    ]);
    expect(t.data.state.activeTimer).toBeNull();
  });

  it.each([
    { case: "the selected preset", presetId: "preset-extended", presets: undefined, target: 3000 },
    {
      case: "the first preset when the selected one is gone",
      presetId: "gone",
      presets: undefined,
      target: 1500,
    },
    {
      case: "25 minutes when the preset's value is 0",
      presetId: "zero",
      presets: [
        { id: "zero", name: "Cero", workMin: 0, shortBreakMin: 0, longBreakMin: -1, cycles: 0 },
      ],
      target: 1500,
    },
    { case: "25 minutes without presets", presetId: "gone", presets: [], target: 1500 },
  ])("a chosen pomodoro uses $case", ({ presetId, presets, target }) => {
    const t = createTimerHarness({ presets });
    t.store.setState({ selectedPresetId: presetId });
    t.store.getState().setTimerType("longBreak");
    t.store.getState().setTimerType("pomodoro");
    expect(t.store.getState().targetDurationSec).toBe(target);
  });

  it("never runs a pomodoro of zero length from a broken preset", () => {
    const t = createTimerHarness({
      presets: [
        { id: "zero", name: "Cero", workMin: 0, shortBreakMin: 0, longBreakMin: 0, cycles: 0 },
      ],
    });
    t.store.getState().setPreset("zero");
    expect(t.store.getState().targetDurationSec).toBe(1500);
    t.store.getState().skipPhase();
    expect(t.store.getState()).toMatchObject({ type: "shortBreak", targetDurationSec: 300 });
  });

  it("sets the target from a preset only while idle", () => {
    const t = createTimerHarness();
    t.store.getState().setPreset("preset-quick");
    expect(t.store.getState()).toMatchObject({
      selectedPresetId: "preset-quick",
      targetDurationSec: 900,
    });
    t.store.getState().setPreset("nope");
    expect(t.store.getState().selectedPresetId).toBe("preset-quick");
    t.store.getState().start();
    t.store.getState().setPreset("preset-extended");
    expect(t.store.getState()).toMatchObject({
      selectedPresetId: "preset-extended",
      targetDurationSec: 900,
    });
    t.store.getState().skipPhase();
    expect(t.store.getState().targetDurationSec).toBe(600);
  });

  it.each([
    [0, 60],
    [1000, 43_200],
    [45, 2700],
    [Number.NaN, 1800],
  ])("a countdown of %s minutes lasts %s seconds", (minutes, seconds) => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("countdown");
    t.store.getState().setCustomCountdownDuration(minutes);
    expect(t.store.getState()).toMatchObject({
      type: "countdown",
      targetDurationSec: seconds,
      remainingSec: seconds,
    });
    t.store.getState().setTimerType("pomodoro");
    t.store.getState().setTimerType("countdown");
    expect(t.store.getState().targetDurationSec).toBe(1800);
  });

  it("does not turn a running phase into a countdown", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.store.getState().setCustomCountdownDuration(10);
    expect(t.store.getState()).toMatchObject({ type: "pomodoro", targetDurationSec: 1500 });
  });

  it("moves a chosen pending task to 'en curso', selects its project and stores it while running", () => {
    const t = createTimerHarness({
      tasks: [
        task({ id: "task_a", projectId: "proj-study" }),
        task({ id: "task_b", status: "en curso" }),
      ],
    });
    t.store.getState().setTask("task_a");
    expect(t.store.getState()).toMatchObject({
      selectedTaskId: "task_a",
      selectedProjectId: "proj-study",
    });
    expect(t.data.writes).toEqual([
      { kind: "task", taskId: "task_a", changes: { status: "en curso" } },
    ]);

    t.store.getState().setProject("proj-coding");
    expect(t.store.getState().selectedTaskId).toBe("");

    t.store.getState().start();
    t.store.getState().setTask("task_b");
    expect(t.store.getState().selectedProjectId).toBe("proj-coding");
    expect(t.data.state.activeTimer).toMatchObject({ taskId: "task_b", projectId: "proj-coding" });
    t.store.getState().setProject("proj-admin");
    expect(t.store.getState().selectedTaskId).toBe("task_b");
    expect(t.data.writes.filter((write) => write.kind === "task")).toHaveLength(1);
  });
});

describe("window title and recovery", () => {
  it("asks again at the next tick when the host refused a title", async () => {
    const t = createTimerHarness();
    const asked: string[] = [];
    let refuse = true;
    const store = createTimerStore({
      ...t.deps,
      setTitle: async (title) => {
        asked.push(title);
        if (refuse) throw "ventana no encontrada";
        return null;
      },
    });
    store.getState().start();
    await Promise.resolve();
    refuse = false;
    store.getState().tick();
    await Promise.resolve();
    store.getState().tick();
    expect(asked).toEqual(["25:00 - Deep Work | Quillmet", "25:00 - Deep Work | Quillmet"]);
  });

  it("hands a running title over once and the host's count reads as the page's own text", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    expect(t.lastTitle()).toBe("25:00 - Deep Work | Quillmet");
    expect(t.titleClock()).toEqual({
      before: "",
      after: " - Deep Work | Quillmet",
      startedAt: START_MS,
      elapsedBefore: 0,
      target: 1500,
    });
    // Ticks change the text, not its counting form: nothing more is sent,
    // and what the host shows is the page's own text at every tick.
    for (let second = 0; second < 55; second += 1) {
      t.run(1000);
      expect(t.lastTitle()).toBe(timerTitle({ ...t.store.getState(), projectName: "Deep Work" }));
    }
    expect(t.titles).toHaveLength(1);
    expect(t.lastTitle()).toBe("24:05 - Deep Work | Quillmet");

    t.store.getState().pause();
    expect(t.titleClock()).toBeUndefined();
    expect(t.lastTitle()).toBe("⏸ 24:05 - Deep Work | Quillmet");
    t.advance(90_500);
    t.store.getState().start();
    expect(t.titleClock()).toMatchObject({ startedAt: START_MS + 145_500, elapsedBefore: 55 });
    t.run(2000);
    expect(t.lastTitle()).toBe("24:03 - Deep Work | Quillmet");
    t.store.getState().setProject("gone");
    expect(t.lastTitle()).toBe("24:03 - Quillmet | Quillmet");
    t.store.getState().reset();
    expect(t.titleClock()).toBeUndefined();
    expect(t.lastTitle()).toBe("Quillmet");
    expect(t.titles).toHaveLength(5);
  });

  it("counts a stopwatch up and leaves a countdown without length as a fixed title", () => {
    const t = createTimerHarness();
    t.store.getState().setTimerType("stopwatch");
    t.store.getState().start();
    expect(t.titleClock()).toMatchObject({ target: null });
    t.run(61_000);
    expect(t.lastTitle()).toBe("01:01 - Deep Work | Quillmet");

    const zero = timerTitleClock({
      status: "running",
      type: "countdown",
      startedTimestamp: START_MS,
      accumulatedElapsedSec: 0,
      targetDurationSec: 0,
      projectName: "x",
    });
    expect(zero).toBeNull();
    expect(
      timerTitleClock({
        status: "running",
        type: "countdown",
        startedTimestamp: START_MS,
        accumulatedElapsedSec: 0,
        targetDurationSec: 0.5,
        projectName: "x",
      }),
    ).toBeNull();
  });

  it("shows 125:00 for a countdown with 125 minutes left", () => {
    const t = createTimerHarness();
    t.store.getState().setCustomCountdownDuration(125);
    t.store.getState().start();
    t.store.getState().tick();
    expect(t.lastTitle()).toBe("125:00 - Deep Work | Quillmet");
  });

  it("restores a running timer paused at 900 s and stores it paused, then resumes it", () => {
    const t = createTimerHarness();
    const stored: ActiveTimer = {
      type: "pomodoro",
      status: "running",
      startedTimestamp: START_MS - 20 * MINUTE,
      accumulatedElapsedSec: 300,
      targetDurationSec: 1500,
      projectId: "proj-deepwork",
      distractions: [],
      blockerWarnings: 2,
      blockerSessionKey: "11111111-1111-4111-8111-111111111111",
      presetId: "preset-classic",
      currentCycle: 2,
      note: "",
      lastHeartbeat: START_MS - 10 * MINUTE,
    };
    expect(t.store.getState().recoverTimer(stored)).toBe(true);
    expect(t.store.getState()).toMatchObject({
      status: "paused",
      elapsedSec: 900,
      remainingSec: 600,
      currentCycle: 2,
    });
    expect(t.lastTitle()).toBe("⏸ 10:00 - Deep Work | Quillmet");
    // Stored at once, so a second quit before the start still finds it.
    expect(t.data.timerWrites()).toEqual([
      {
        ...stored,
        status: "paused",
        startedTimestamp: null,
        accumulatedElapsedSec: 900,
        lastHeartbeat: START_MS,
      },
    ]);

    t.store.getState().resume();
    expect(t.store.getState()).toMatchObject({
      blockerWarnings: 2,
      blockerSessionKey: stored.blockerSessionKey,
    });
    t.run(10 * MINUTE);
    expect(t.data.sessionWrites()).toEqual([expect.objectContaining({ durationSec: 1500 })]);
    expect(t.store.getState()).toMatchObject({ type: "shortBreak", currentCycle: 2 });
  });
});

describe("restoring a stored timer", () => {
  const offered: ActiveTimer = {
    type: "countdown",
    status: "paused",
    startedTimestamp: null,
    accumulatedElapsedSec: 600,
    targetDurationSec: 2700,
    projectId: "proj-study",
    distractions: [],
    blockerWarnings: 0,
    presetId: "preset-classic",
    currentCycle: 1,
    note: "Capítulo 4",
    lastHeartbeat: START_MS - 60 * MINUTE,
  };

  it("is restored paused and stored at once, so another quit before the start keeps it", () => {
    const t = createTimerHarness();
    expect(t.store.getState().recoverTimer(offered)).toBe(true);
    expect(t.store.getState()).toMatchObject({ status: "paused", elapsedSec: 600 });
    expect(t.data.timerWrites()).toEqual([{ ...offered, lastHeartbeat: START_MS }]);
  });

  it("is never restored over a phase under way", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.run(5 * MINUTE);
    const writes = t.data.writes.length;
    expect(t.store.getState().recoverTimer(offered)).toBe(false);
    expect(t.store.getState()).toMatchObject({
      status: "running",
      type: "pomodoro",
      elapsedSec: 300,
    });
    expect(t.data.writes).toHaveLength(writes);
  });
});

describe("transitions read the clock, not the last tick", () => {
  // 7.6 s after the start with no tick in between: a hidden page ticks only
  // at heartbeat marks, so the state still says 0 s when the change comes.
  const untickedSec = 7;
  const cases: [string, (t: ReturnType<typeof createTimerHarness>) => void, object][] = [
    ["a pause", (t) => t.store.getState().pause(), { status: "paused" }],
    ["a change of project", (t) => t.store.getState().setProject("proj-coding"), {}],
    ["a change of task", (t) => t.store.getState().setTask("task-1"), {}],
    ["a change of preset", (t) => t.store.getState().setPreset("preset-quick"), {}],
  ];
  it.each(cases)("%s shows the seconds that have passed", (_name, change, expected) => {
    const t = createTimerHarness({ tasks: [task({ id: "task-1" })] });
    t.store.getState().start();
    t.advance(untickedSec * 1000 + 600);
    change(t);
    const target = 25 * 60;
    expect(t.store.getState()).toMatchObject({
      elapsedSec: untickedSec,
      remainingSec: target - untickedSec,
      progress: untickedSec / target,
      ...expected,
    });
    expect(t.lastTitle()).toMatch(/^(⏸ )?24:53 - /);
  });

  it("resumes a pause with the paused seconds shown, and counts on from them", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.advance(2400);
    t.store.getState().pause();
    expect(t.lastTitle()).toBe("⏸ 24:58 - Deep Work | Quillmet");
    t.advance(60_000);
    t.store.getState().resume();
    expect(t.store.getState()).toMatchObject({ status: "running", elapsedSec: 2 });
    t.advance(1000);
    t.store.getState().pause();
    expect(t.store.getState()).toMatchObject({ elapsedSec: 3, remainingSec: 1497 });
  });

  it("ends a phase whose target passed unticked instead of pausing it past its end", () => {
    const t = createTimerHarness({ presets: [{ ...builtInPresets()[2], id: "preset-classic" }] });
    t.store.getState().setPreset("preset-classic");
    t.store.getState().start();
    t.advance(16 * MINUTE);
    t.store.getState().pause();
    expect(t.store.getState()).toMatchObject({ status: "idle", type: "shortBreak" });
    expect(t.data.writes.filter((write) => write.kind === "session")).toHaveLength(1);
  });
});

describe("an action just after an unticked end acts on the phase the user saw", () => {
  // The mini window counted down to 00:00 by itself, or the machine woke up:
  // the pomodoro's end has passed and no tick has ended it yet.
  type Harness = ReturnType<typeof createTimerHarness>;
  const cases: [string, boolean, (t: Harness) => void, object][] = [
    [
      "a skip",
      false,
      (t) => t.store.getState().skipPhase(),
      { type: "shortBreak", status: "idle" },
    ],
    [
      "a skip",
      true,
      (t) => t.store.getState().skipPhase(),
      { type: "shortBreak", status: "running" },
    ],
    ["a pause", true, (t) => t.store.getState().pause(), { type: "shortBreak", status: "running" }],
    [
      "a cancel",
      true,
      (t) => t.store.getState().reset(),
      { type: "shortBreak", status: "running" },
    ],
    ["a start", false, (t) => t.store.getState().start(), { type: "shortBreak", status: "idle" }],
    [
      "a distraction",
      false,
      (t) => t.store.getState().recordDistraction("ruido"),
      { type: "shortBreak", distractions: [] },
    ],
    [
      "a blocker warning",
      true,
      (t) => t.store.getState().recordBlockerWarning(),
      { type: "shortBreak", blockerWarnings: 0 },
    ],
  ];
  it.each(cases)(
    "%s (breaks start by themselves: %s) ends the pomodoro once and does nothing more",
    async (_name, autoStartBreaks, action, expected) => {
      const t = createTimerHarness({ settings: { autoStartBreaks } });
      t.store.getState().start();
      t.run(20 * MINUTE, 1000);
      t.advance(5 * MINUTE);
      action(t);
      t.store.getState().tick();
      await settle();
      expect(t.store.getState()).toMatchObject({ currentCycle: 1, ...expected });
      if (autoStartBreaks) expect(t.store.getState()).toMatchObject({ elapsedSec: 0 });
      // One session, the completed pomodoro, with nothing stamped after its end.
      expect(t.data.sessionWrites()).toEqual([
        expect.objectContaining({
          type: "pomodoro",
          durationSec: 1500,
          note: "",
          distractions: [],
          blockerWarnings: 0,
          endedAt: new Date(START_MS + 25 * MINUTE).toISOString(),
        }),
      ]);
    },
  );

  it("still notes a distraction and a warning of a phase whose end has not come", () => {
    const t = createTimerHarness();
    t.store.getState().start();
    t.advance(25 * MINUTE - 1_000);
    t.store.getState().recordDistraction("ruido");
    t.store.getState().recordBlockerWarning();
    expect(t.store.getState()).toMatchObject({
      type: "pomodoro",
      status: "running",
      elapsedSec: 25 * 60 - 1,
      blockerWarnings: 1,
      distractions: [{ category: "ruido" }],
    });
  });
});
