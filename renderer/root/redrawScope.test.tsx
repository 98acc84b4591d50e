// What the page draws again as the timer runs: a tick changes the ring's
// clock and arc and nothing else, and a phase's end draws the timer view's
// parts that show the phase, not the whole page. Each part below is counted
// as it is drawn.
import { act, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { endPage, mainTimerButton, startPage, type Page } from "./rootTestKit";

const drawn = vi.hoisted(() => new Map<string, number>());

function counted<Props extends object>(name: string, part: (props: Props) => unknown) {
  return (props: Props) => {
    drawn.set(name, (drawn.get(name) ?? 0) + 1);
    return part(props);
  };
}

vi.mock("./Sidebar", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./Sidebar")>();
  return { ...actual, Sidebar: counted("Sidebar", actual.Sidebar) };
});
vi.mock("../views/timer/TimerControls", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../views/timer/TimerControls")>();
  return { ...actual, TimerControls: counted("TimerControls", actual.TimerControls) };
});
vi.mock("../views/timer/TimerDetailsCard", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../views/timer/TimerDetailsCard")>();
  return { ...actual, TimerDetailsCard: counted("TimerDetailsCard", actual.TimerDetailsCard) };
});
vi.mock("../views/timer/DistractionControls", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../views/timer/DistractionControls")>();
  return {
    ...actual,
    DistractionControls: counted("DistractionControls", actual.DistractionControls),
  };
});

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
  drawn.clear();
});

const clock = () => screen.getByRole("timer").textContent;

it("draws only the clock and the arc on a tick, and not the whole page at a phase's end", async () => {
  page = await startPage({ loadAllViews: true });
  const started = page;
  await act(async () => mainTimerButton(false).click());
  await started.flush(1500);
  const arc = document.querySelector(".timer-progress-active");
  const offsetBefore = arc?.getAttribute("stroke-dashoffset");
  drawn.clear();

  await started.flush(5000);
  expect(clock()).toBe("24:54");
  expect(arc?.getAttribute("stroke-dashoffset")).not.toBe(offsetBefore);
  expect(Object.fromEntries(drawn)).toEqual({});

  // The pomodoro's end: the controls and the details show the break, the
  // sidebar and the rest of the root stay as they were.
  await started.flush(25 * 60 * 1000);
  expect(started.useTimerStore.getState().type).toBe("shortBreak");
  expect(drawn.get("TimerControls")).toBeGreaterThan(0);
  expect(drawn.get("Sidebar")).toBeUndefined();
});

it("draws only the clock and the arc on a tick in the focus mode", async () => {
  page = await startPage({ loadAllViews: true, fullscreen: true });
  const started = page;
  await started.flush();
  screen.getByRole("region", { name: "Modo foco" });
  await act(async () => screen.getByRole("button", { name: /Empezar/ }).click());
  await started.flush(1500);
  const offsetBefore = screen.getByTestId("focus-arc").getAttribute("stroke-dashoffset");
  drawn.clear();

  await started.flush(5000);
  expect(clock()).toBe("24:54");
  expect(screen.getByTestId("focus-arc").getAttribute("stroke-dashoffset")).not.toBe(offsetBefore);
  expect(Object.fromEntries(drawn)).toEqual({});
});
