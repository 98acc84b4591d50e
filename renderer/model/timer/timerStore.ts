// The timer engine: one timer for the whole application, kept in a zustand
// store. It keeps no document of its own: the running phase is stored as the
// document's active timer and finished phases become sessions, both through
// the data store, and the window title shows the clock.
import { createStore } from "zustand/vanilla";
import {
  isDistractionCategory,
  isPhaseType,
  isWorkPhase,
  type ActiveTimer,
  type NewSession,
  type PhaseType,
} from "../types";
import { deriveTime, elapsedSeconds, heartbeatMark, stretchSeconds } from "./clock";
import type { TimerDeps } from "./deps";
import {
  clampCountdownMinutes,
  cycleTarget,
  minutesToSeconds,
  nextPhase,
  presetValues,
  targetForChosenType,
} from "./phases";
import { buildActiveTimer, buildSession, recordedSeconds, recoveredState } from "./records";
import { timerTitle, timerTitleClock } from "./title";
import { findRecord, nonEmptyTextField, recordsOf } from "../recordFields";
import { initialTimerState, type TimerState, type TimerStore } from "./types";

/** Phases shorter than this are not worth a session when cancelled or skipped. */
export const MIN_RECORDED_SEC = 60;

export const phaseEndTexts = {
  work: {
    title: "¡Sesión de Enfoque Completada!",
    body: "Gran trabajo. Tómate un respiro para despejar tu mente.",
  },
  break: {
    title: "¡Descanso Finalizado!",
    body: "Es hora de volver al foco. ¿Listo para la siguiente ronda?",
  },
} as const;

/** Fields that every transition to an idle phase clears. */
const idlePhase = {
  status: "idle",
  startedTimestamp: null,
  accumulatedElapsedSec: 0,
  elapsedSec: 0,
  progress: 0,
  distractions: [],
  blockerWarnings: 0,
  blockerSessionKey: null,
} as const satisfies Partial<TimerState>;

function isBreak(type: PhaseType): boolean {
  return type === "shortBreak" || type === "longBreak";
}

/**
 * Runs a step whose failure must not stop the engine: a synchronous throw or
 * a rejected promise is written to the console with the given prefix.
 */
function guarded(step: () => unknown, message: string): void {
  try {
    const result = step();
    if (result instanceof Promise) result.catch((error: unknown) => console.error(message, error));
  } catch (error) {
    console.error(message, error);
  }
}

export function createTimerStore(deps: TimerDeps) {
  // The five-second mark of the last heartbeat: one heartbeat per mark that
  // elapsed time reaches, however often or rarely the page ticks.
  let lastHeartbeatMark = 0;
  // What was last handed to the host as the title, the text or its counting
  // form (null: nothing, or it was refused).
  let sentTitle: string | null = null;

  return createStore<TimerStore>()((set, get) => {
    const data = () => deps.data.getState();

    function storeActiveTimer(timer: ActiveTimer | null): void {
      guarded(() => data().saveActiveTimer(timer), "No se pudo guardar el temporizador:");
    }

    function storeRunningState(nowMs: number): void {
      storeActiveTimer(buildActiveTimer(get(), nowMs));
    }

    /**
     * Adds a finished phase to the history. The whole save of the new session
     * already carries no active timer, so a crash right after it cannot offer
     * to recover a phase that is already recorded.
     */
    function recordSession(session: NewSession, askForRating: boolean): void {
      deps.data.setState({ activeTimer: null });
      guarded(async () => {
        const saved = await data().addSession(session);
        if (askForRating && saved) data().setPendingRatingSession(saved.id);
      }, "No se pudo guardar la sesión:");
    }

    function ratingWanted(type: PhaseType, durationSec: number): boolean {
      return (
        isWorkPhase(type) &&
        durationSec >= MIN_RECORDED_SEC &&
        data().settings.enableFocusRating !== false
      );
    }

    /**
     * Records a cancelled or skipped phase that ran long enough, with its time
     * read from the clock now: the last tick may be most of a second old.
     */
    function recordInterrupted(ending: "cancelled" | "skipped"): void {
      const state = get();
      const elapsed =
        state.status === "running"
          ? Math.max(
              state.elapsedSec,
              elapsedSeconds(state.accumulatedElapsedSec, state.startedTimestamp, deps.now()),
            )
          : state.elapsedSec;
      if (elapsed < MIN_RECORDED_SEC) return;
      const durationSec = recordedSeconds(state, elapsed);
      const askForRating = ending === "skipped" && ratingWanted(state.type, durationSec);
      recordSession(buildSession(state, ending, durationSec, deps.now()), askForRating);
    }

    /**
     * Brings a running phase's shown time up to the clock before a
     * transition. The page ticks only now and then while it is hidden (the
     * mini window, the tray), so the last tick may be seconds old; a pause,
     * a change of project or anything else that the title, the mini window
     * and the views show at once must start from the time as it is now. A
     * phase whose end has passed since the last tick ends here, as its tick
     * would have ended it, and the answer is true: the phase the user acted
     * on is over, so an action on that phase (a skip, a pause, a
     * distraction) has nothing left to act on. Acting on the phase that
     * took its place would skip a break nobody saw, or pause one at 0 s
     * that had just started by itself.
     */
    function catchUp(): boolean {
      return advance();
    }

    /**
     * What a tick does: the time from the clock, the heartbeat of a new mark,
     * the end of the phase. True when the phase ended.
     */
    function advance(): boolean {
      const state = get();
      if (state.status !== "running") return false;
      const nowMs = deps.now();
      const elapsed = elapsedSeconds(state.accumulatedElapsedSec, state.startedTimestamp, nowMs);
      const mark = heartbeatMark(elapsed);
      if (mark !== lastHeartbeatMark) {
        lastHeartbeatMark = mark;
        storeRunningState(nowMs);
      }
      const time = deriveTime(state.type, state.targetDurationSec, elapsed);
      set(time);
      get().syncTitle();
      // A stopwatch never ends.
      if (state.type === "stopwatch" || state.targetDurationSec <= 0 || time.remainingSec > 0) {
        return false;
      }
      endPhase(elapsed, nowMs);
      return true;
    }

    function endPhase(elapsedSec: number, nowMs: number): void {
      const state = get();
      const settings = data().settings;
      if (settings.sound === true) {
        guarded(
          () => deps.playSound(settings.soundTone, settings.soundVolume),
          "No se pudo reproducir el sonido:",
        );
      }
      const texts = isBreak(state.type) ? phaseEndTexts.break : phaseEndTexts.work;
      guarded(() => deps.notify(texts.title, texts.body), "No se pudo mostrar la notificación:");

      // A phase noticed late (the machine slept) ends when its target was
      // reached, not hours later.
      const durationSec = recordedSeconds(state, elapsedSec);
      const endedAtMs = nowMs - (elapsedSec - durationSec) * 1000;
      recordSession(
        buildSession(state, "completed", durationSec, endedAtMs),
        ratingWanted(state.type, durationSec),
      );

      get().skipPhase(true);
      const next = get().type;
      const autoStart =
        (next === "pomodoro" && settings.autoStartWork === true) ||
        (isBreak(next) && settings.autoStartBreaks === true);
      if (autoStart) get().start();
    }

    return {
      ...initialTimerState,

      start() {
        // Called while running (no caller does), it must not start the
        // phase that follows one whose end it came upon.
        if (catchUp()) return;
        const state = get();
        // Starting again while running would drop the running stretch, and
        // no phase starts before the document is there to hold it (a key,
        // the mini window or the global shortcut can ask that early). One
        // started under the recovery offer takes the offered timer's place
        // in the document; the offer still records or drops that one.
        if (state.status === "running" || data().isLoaded === false) return;
        const nowMs = deps.now();
        const resuming = state.status === "paused";
        const blockerSessionKey = isWorkPhase(state.type)
          ? resuming && state.blockerSessionKey
            ? state.blockerSessionKey
            : deps.randomUUID()
          : null;
        set({
          status: "running",
          startedTimestamp: nowMs,
          blockerSessionKey,
          blockerWarnings: resuming ? state.blockerWarnings : 0,
          ...deriveTime(state.type, state.targetDurationSec, state.accumulatedElapsedSec),
        });
        // This save is the heartbeat of the mark the phase starts at.
        lastHeartbeatMark = heartbeatMark(state.accumulatedElapsedSec);
        get().syncTitle();
        storeRunningState(nowMs);
      },

      resume() {
        get().start();
      },

      pause() {
        if (catchUp()) return;
        const state = get();
        if (state.status !== "running" || state.startedTimestamp === null) return;
        const nowMs = deps.now();
        const accumulated =
          state.accumulatedElapsedSec + stretchSeconds(nowMs, state.startedTimestamp);
        set({
          status: "paused",
          startedTimestamp: null,
          accumulatedElapsedSec: accumulated,
          ...deriveTime(state.type, state.targetDurationSec, accumulated),
        });
        get().syncTitle();
        storeRunningState(nowMs);
      },

      reset(skipRecord = false) {
        // A phase that ended meanwhile is recorded as completed; the one that
        // took its place, perhaps started by itself, is not the one the user
        // meant to cancel.
        if (catchUp()) return;
        // Only a real `true` skips the record: a click event handed in by a
        // button must not silently drop an hour of work.
        if (skipRecord !== true) recordInterrupted("cancelled");
        set({
          ...idlePhase,
          remainingSec: deriveTime(get().type, get().targetDurationSec, 0).remainingSec,
        });
        get().syncTitle();
        storeActiveTimer(null);
      },

      skipPhase(fromCompletion = false) {
        if (fromCompletion !== true) {
          // The end has already moved on to the next phase: skipping again
          // would pass over a break the user never saw.
          if (catchUp()) return;
          recordInterrupted("skipped");
        }
        const state = get();
        const preset = findRecord(data().presets, state.selectedPresetId);
        const next = nextPhase(
          state.type,
          state.currentCycle,
          state.targetDurationSec,
          presetValues(preset),
        );
        set({
          ...idlePhase,
          type: next.type,
          currentCycle: next.currentCycle,
          targetDurationSec: next.targetDurationSec,
          remainingSec: deriveTime(next.type, next.targetDurationSec, 0).remainingSec,
        });
        get().syncTitle();
        storeActiveTimer(null);
      },

      tick() {
        advance();
      },

      setTimerType(type) {
        if (!isPhaseType(type)) return;
        catchUp();
        const state = get();
        // Choosing the current type again is how the tabs start that type
        // afresh: a running or paused phase is cancelled (and recorded as
        // such once it has a minute) like for any other type.
        if (state.status !== "idle") get().reset();
        const presets = recordsOf(data().presets);
        const preset = findRecord(presets, state.selectedPresetId) ?? presets[0];
        const target = targetForChosenType(type, presetValues(preset));
        set({
          ...idlePhase,
          type,
          targetDurationSec: target,
          remainingSec: deriveTime(type, target, 0).remainingSec,
        });
        get().syncTitle();
        storeActiveTimer(null);
      },

      setPreset(presetId) {
        const preset = findRecord(data().presets, presetId);
        if (!preset) return;
        catchUp();
        const state = get();
        const target = cycleTarget(state.type, presetValues(preset));
        if (state.status === "idle" && target !== undefined) {
          set({
            selectedPresetId: presetId,
            targetDurationSec: target,
            remainingSec: target,
            elapsedSec: 0,
            progress: 0,
          });
        } else {
          // A running or paused phase keeps its length; the next one uses the preset.
          set({ selectedPresetId: presetId });
        }
      },

      setProject(projectId) {
        if (typeof projectId !== "string") return;
        catchUp();
        const state = get();
        const task = findRecord(data().tasks, state.selectedTaskId);
        const taskProject = nonEmptyTextField(task, "projectId");
        const taskOfOtherProject = taskProject !== null && taskProject !== projectId;
        set({
          selectedProjectId: projectId,
          selectedTaskId: taskOfOtherProject ? "" : state.selectedTaskId,
        });
        get().syncTitle();
      },

      setTask(taskId) {
        if (typeof taskId !== "string") return;
        catchUp();
        const task = taskId ? findRecord(data().tasks, taskId) : undefined;
        const taskProject = nonEmptyTextField(task, "projectId");
        set(
          taskProject !== null
            ? { selectedTaskId: taskId, selectedProjectId: taskProject }
            : { selectedTaskId: taskId },
        );
        if (task?.status === "pendiente") {
          guarded(
            () => data().updateTask(task.id, { status: "en curso" }),
            "No se pudo actualizar la tarea:",
          );
        }
        if (get().status !== "idle") storeRunningState(deps.now());
        get().syncTitle();
      },

      setNote(note) {
        if (typeof note === "string") set({ note });
      },

      recordDistraction(category) {
        // A distraction noted after the phase's end is refused: stamped after
        // the recorded end it would lie outside its session, and what follows
        // a work phase (a break, an idle countdown) takes none.
        if (catchUp()) return;
        const state = get();
        if (state.status === "idle" || !isWorkPhase(state.type)) return;
        const nowMs = deps.now();
        set({
          distractions: [
            ...state.distractions,
            {
              at: new Date(nowMs).toISOString(),
              category: isDistractionCategory(category) ? category : "otra",
            },
          ],
        });
        storeRunningState(nowMs);
      },

      recordBlockerWarning() {
        // Refused after the end for the same reason as a distraction.
        if (catchUp()) return;
        const state = get();
        if (state.status !== "running" || !isWorkPhase(state.type)) return;
        set({ blockerWarnings: state.blockerWarnings + 1 });
        storeRunningState(deps.now());
      },

      setCustomCountdownDuration(minutes) {
        const clamped = clampCountdownMinutes(minutes);
        // Only an idle timer changes length: a running phase must not turn
        // into a countdown under the user's hands.
        if (clamped === null || get().status !== "idle") return;
        const target = minutesToSeconds(clamped);
        set({
          type: "countdown",
          targetDurationSec: target,
          remainingSec: target,
          elapsedSec: 0,
          progress: 0,
        });
      },

      recoverTimer(timer) {
        if (typeof timer !== "object" || timer === null) return false;
        catchUp();
        // Restoring over a phase under way would drop it unrecorded.
        if (get().status !== "idle") return false;
        set(recoveredState(timer));
        get().syncTitle();
        // Stored at once, so the restored phase survives another quit before
        // it is started again. This replaces the offered timer with itself.
        storeActiveTimer(buildActiveTimer(get(), deps.now()));
        return true;
      },

      syncTitle() {
        const state = get();
        const project =
          state.status === "idle"
            ? undefined
            : findRecord(data().projects, state.selectedProjectId);
        const input = { ...state, projectName: nonEmptyTextField(project, "name") ?? undefined };
        const title = timerTitle(input);
        // While the phase runs the host counts the clock on by itself, so
        // the host hears of a running title once per start, resume or
        // change of project, not at every tick: a page nobody looks at
        // then wakes only for its heartbeats.
        const clock = timerTitleClock(input);
        const sent = clock ? JSON.stringify(clock) : title;
        if (sent === sentTitle) return;
        sentTitle = sent;
        // The title is cosmetic; a refused call leaves the old one until the
        // next tick, which asks again.
        const forget = () => {
          if (sentTitle === sent) sentTitle = null;
        };
        guarded(
          () => (clock ? deps.setTitle(title, clock) : deps.setTitle(title)).catch(forget),
          "No se pudo cambiar el título:",
        );
      },
    };
  });
}

export type TimerStoreApi = ReturnType<typeof createTimerStore>;
