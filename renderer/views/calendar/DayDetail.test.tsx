import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { localIso } from "../../model/calendar/calendarFixtures";
import type { Session } from "../../model/types";
import { DayDetail, deleteSessionQuestion } from "./DayDetail";
import {
  calendarKit,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
  setUpCalendar,
  task,
} from "./calendarTestKit";

const report = task("task-report", "Informe", { status: "archivada" });

async function showDay(
  dateKey: string,
  sessions: Session[],
  options: { filterProjectId?: string } = {},
) {
  await setUpCalendar({
    now: "2025-03-20T12:00",
    projects: [projectA, projectB],
    tasks: [report],
    sessions,
  });
  const handlers = { onClose: vi.fn(), onAddSession: vi.fn(), onEditSession: vi.fn() };
  const user = userEvent.setup();
  render(
    <DayDetail isOpen dateKey={dateKey} filterProjectId={options.filterProjectId} {...handlers} />,
  );
  return { user, ...handlers };
}

const rows = () =>
  within(screen.getByRole("region", { name: /^Sesiones/ })).queryAllByRole("listitem");

describe("what the day shows", () => {
  it("titles the day, totals it and divides it among the projects", async () => {
    await showDay("2025-03-07", [
      sessionFor("2025-03-07T09:00", 5400, { projectId: projectA.id }),
      sessionFor("2025-03-07T14:00", 3600, { projectId: projectB.id, type: "shortBreak" }),
    ]);
    expect(screen.getByRole("dialog", { name: "Viernes, 7 De Marzo De 2025" })).toBeInTheDocument();
    expect(screen.getByText("Total trabajado: 2h 30m")).toBeInTheDocument();
    const distribution = screen.getByRole("region", { name: "Distribución por Proyecto" });
    expect(within(distribution).getByText("1h 30m (60%)")).toBeInTheDocument();
    expect(within(distribution).getByText("1h (40%)")).toBeInTheDocument();
    expect(within(distribution).getByTitle("Alfa: 60%")).toHaveStyle({ width: "60%" });
    expect(screen.getByText("Sesiones (2)")).toBeInTheDocument();
  });

  it.each([
    ["2025-03-04", "30m"],
    ["2025-03-05", "30m"],
  ])("lists a session from 23:30 to 00:30 on %s with %s", async (dateKey, share) => {
    await showDay(dateKey, [sessionAt("2025-03-04T23:30", "2025-03-05T00:30")]);
    const [row] = rows();
    expect(within(row).getByText("23:30 - 00:30")).toBeInTheDocument();
    expect(within(row).getByText("Cruza medianoche")).toBeInTheDocument();
    expect(within(row).getByText(share)).toBeInTheDocument();
  });

  it("lists a session that ends at 00:00 only on its first day", async () => {
    const session = sessionAt("2025-03-04T23:00", "2025-03-05T00:00");
    await showDay("2025-03-04", [session]);
    expect(within(rows()[0]).getByText("1h")).toBeInTheDocument();
    expect(within(rows()[0]).getByText("Cruza medianoche")).toBeInTheDocument();
  });

  it("shows an empty day with its add links", async () => {
    await showDay("2025-03-05", [sessionAt("2025-03-04T23:00", "2025-03-05T00:00")]);
    expect(screen.getByText("No hay sesiones registradas en este día.")).toBeInTheDocument();
    expect(screen.getByText("Sesiones (0)")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Añadir sesión" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Añadir sesión manual" })).toBeInTheDocument();
  });

  it("writes the note, focus, distractions, warnings and task of a row", async () => {
    await showDay("2025-03-07", [
      sessionFor("2025-03-07T09:00", 1500, {
        note: "Capítulo 2",
        taskId: report.id,
        focusRating: 4,
        focusNote: "Tranquilo",
        blockerWarnings: 2,
        distractions: ["ruido", "ruido", "móvil"].map((category) => ({
          at: localIso("2025-03-07T09:10"),
          category: category as "ruido",
        })),
      }),
      sessionFor("2025-03-07T11:00", 1500, {
        focusNote: "Sin valorar aún",
        distractions: [{ at: localIso("2025-03-07T11:05"), category: "otra" }],
      }),
    ]);
    const [first, second] = rows();
    expect(within(first).getByText("· Informe")).toBeInTheDocument();
    expect(within(first).getByText('"Capítulo 2"')).toBeInTheDocument();
    expect(within(first).getByText("Concentración: 4/5 · Tranquilo")).toBeInTheDocument();
    expect(within(first).getByText("3 distracciones · ruido, móvil").parentElement).toHaveAttribute(
      "title",
      "ruido, ruido, móvil",
    );
    expect(within(first).getByText("Avisos de aplicaciones a evitar: 2")).toBeInTheDocument();
    expect(within(second).getByText("Concentración: Sin valorar aún")).toBeInTheDocument();
    expect(within(second).getByText("1 distracción · otra")).toBeInTheDocument();
    expect(within(second).queryByText(/Avisos/)).toBeNull();
  });

  it("names a deleted project Sin Proyecto in the distribution and General in the rows", async () => {
    await showDay("2025-03-07", [
      sessionFor("2025-03-07T09:00", 1500, { projectId: "proj-gone" }),
      sessionFor("2025-03-07T10:00", 1500, { projectId: "proj-gone" }),
    ]);
    const distribution = screen.getByRole("region", { name: "Distribución por Proyecto" });
    expect(within(distribution).getByText("Sin Proyecto")).toBeInTheDocument();
    expect(within(distribution).getByTitle("Sin Proyecto: 100%")).toHaveStyle({
      background: "#8B5CF6",
    });
    expect(screen.getAllByText("General")).toHaveLength(2);
  });

  it("holds only the filter's project", async () => {
    await showDay(
      "2025-03-07",
      [
        sessionFor("2025-03-07T09:00", 1500, { projectId: projectA.id }),
        sessionFor("2025-03-07T10:00", 600, { projectId: projectB.id }),
      ],
      { filterProjectId: projectB.id },
    );
    expect(screen.getByText("Total trabajado: 10m")).toBeInTheDocument();
    expect(rows()).toHaveLength(1);
    expect(within(rows()[0]).getByText("Beta")).toBeInTheDocument();
  });

  it("shows nothing while closed or without a day", async () => {
    await setUpCalendar({ now: "2025-03-20T12:00" });
    const handlers = { onClose: vi.fn(), onAddSession: vi.fn(), onEditSession: vi.fn() };
    const { rerender } = render(<DayDetail isOpen={false} dateKey="2025-03-07" {...handlers} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<DayDetail isOpen dateKey={null} {...handlers} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("actions", () => {
  it("closes before handing over to the form", async () => {
    const session = sessionFor("2025-03-07T09:00", 1500);
    const { user, onClose, onAddSession, onEditSession } = await showDay("2025-03-07", [session]);
    await user.click(screen.getByRole("button", { name: "Añadir sesión" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onAddSession).toHaveBeenCalledWith(new Date("2025-03-07T00:00"));
    expect(onClose.mock.invocationCallOrder[0]).toBeLessThan(
      onAddSession.mock.invocationCallOrder[0],
    );
    await user.click(screen.getByRole("button", { name: /^Editar sesión / }));
    expect(onEditSession).toHaveBeenCalledWith(session);
    await user.click(screen.getByRole("button", { name: "Añadir sesión manual" }));
    expect(onAddSession).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("button", { name: /^Eliminar sesión / })).toHaveAttribute(
      "title",
      "Eliminar sesión",
    );
  });

  it("keeps the session when the question is answered no", async () => {
    const session = sessionFor("2025-03-07T09:00", 1500);
    const { user } = await showDay("2025-03-07", [session]);
    const savesBefore = calendarKit().storage.saves().length;
    const rowName = rows()[0].getAttribute("aria-label");
    // The bin and the question name the session: every row has the same bin.
    const bin = screen.getByRole("button", { name: `Eliminar sesión ${rowName}` });
    await user.click(bin);
    await waitFor(() =>
      expect(calendarKit().questions).toEqual([`${deleteSessionQuestion}\n\n${rowName}`]),
    );
    expect(rows()).toHaveLength(1);
    expect(calendarKit().storage.saves()).toHaveLength(savesBefore);
    expect(calendarKit().storedSessions()).toEqual([session]);
  });

  it("deletes the session on yes and stays open on the day without it", async () => {
    const kept = sessionFor("2025-03-07T11:00", 1500);
    const removed = sessionFor("2025-03-07T09:00", 1500);
    const { user, onClose } = await showDay("2025-03-07", [removed, kept]);
    calendarKit().answerQuestions(true);
    await user.click(within(rows()[0]).getByRole("button", { name: /^Eliminar sesión / }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(calendarKit().storedSessions()).toEqual([kept]);
    expect(screen.getByText("Total trabajado: 25m")).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
  });

  // [row deleted, of how many, the row that has the focus after it; null: the empty day's note]
  it.each<[string, number, number, number | null]>([
    ["the first", 0, 3, 0],
    ["a middle one", 1, 3, 1],
    ["the last", 2, 3, 1],
    ["the only one", 0, 1, null],
  ])(
    "hands the focus on from %s row deleted, and tells the deletion inside the dialog",
    async (_which, deleted, count, focused) => {
      const sessions = ["09", "11", "13"]
        .slice(0, count)
        .map((hour) => sessionFor(`2025-03-07T${hour}:00`, 1500));
      const { user } = await showDay("2025-03-07", sessions);
      calendarKit().answerQuestions(true);
      await user.click(within(rows()[deleted]).getByRole("button", { name: /^Eliminar sesión / }));
      await waitFor(() => expect(rows()).toHaveLength(count - 1));
      const landing =
        focused === null
          ? screen.getByText("No hay sesiones registradas en este día.")
          : rows()[focused];
      await waitFor(() => expect(landing).toHaveFocus());
      const dialog = screen.getByRole("dialog");
      await waitFor(() =>
        expect(within(dialog).getByRole("status")).toHaveTextContent("Sesión eliminada."),
      );
    },
  );

  it("names each row by its project, task and time", async () => {
    await showDay("2025-03-07", [
      sessionFor("2025-03-07T09:00", 1500, { projectId: projectA.id, taskId: report.id }),
    ]);
    expect(rows()[0]).toHaveAccessibleName("Alfa · Informe, 09:00 - 09:25");
  });
});
