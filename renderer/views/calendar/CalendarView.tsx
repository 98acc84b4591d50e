import { useEffect, useMemo, useRef, useState } from "react";
import { announce } from "../../state/announcer";
import { isEditableTarget } from "../../kit/editableTarget";
import { useTodayKey } from "../../kit/useTodayKey";
import { ViewBoundary } from "../../kit/ViewBoundary";
import { dayTotals, projectsById } from "../../model/calendar/calendar";
import { useDataStore } from "../../state/dataStore";
import { choosableRecords, flagField } from "../../model/recordFields";
import type { Session } from "../../model/types";
import { allProjects, CalendarToolbar } from "./CalendarToolbar";
import {
  calendarTitle,
  capitalizeWords,
  effectiveDailyGoalMin,
  stepReference,
  type CalendarMode,
  type StepDirection,
} from "./calendarViewModel";
import { DayDetail } from "./DayDetail";
import { MonthPage } from "./MonthPage";
import { SessionForm } from "./SessionForm";
import { WeekPage } from "./WeekPage";

interface FormState {
  initialDate?: Date;
  editingSession: Session | null;
}

/**
 * The calendar tab: a month heat map or a week of session columns, from
 * which a day opens in the day detail and sessions open in the form. It
 * only reads the store; the two modals make the changes.
 */
export function CalendarView() {
  const sessions = useDataStore((state) => state.sessions);
  const projects = useDataStore((state) => state.projects);
  const dailyGoalSetting: unknown = useDataStore((state) => state.settings.dailyGoalMin);
  const colorTheme: unknown = useDataStore((state) => state.settings.colorTheme);

  const [mode, setMode] = useState<CalendarMode>("month");
  const [reference, setReference] = useState(() => new Date());
  const [projectFilter, setProjectFilter] = useState(allProjects);
  const [selectedDay, setSelectedDay] = useState<string | null>(null);
  const [form, setForm] = useState<FormState | null>(null);
  const todayKey = useTodayKey();

  const filterProjectId = projectFilter === allProjects ? undefined : projectFilter;
  const totals = useMemo(() => dayTotals(sessions, filterProjectId), [sessions, filterProjectId]);
  const projectMap = useMemo(() => projectsById(projects), [projects]);
  const filterProjects = useMemo(
    () => choosableRecords(projects).filter((project) => !flagField(project, "isArchived")),
    [projects],
  );
  const dailyGoalMin = effectiveDailyGoalMin(dailyGoalSetting);
  const modalOpen = selectedDay !== null || form !== null;

  const step = (direction: StepDirection) =>
    setReference((current) => stepReference(current, mode, direction));

  // The arrows step through time wherever the focus is, except while a
  // modal is open or the focus is in a field or list that uses the arrows
  // itself, or on a day of the month, where they move between the days
  // (which consume the key). The key is not consumed here.
  useEffect(() => {
    if (modalOpen) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      if (isEditableTarget(event.target)) return;
      const direction: StepDirection = event.key === "ArrowLeft" ? -1 : 1;
      setReference((current) => stepReference(current, mode, direction));
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [modalOpen, mode]);

  // A step through time changes the page out of the focus's sight: the new
  // month or week is told. The first drawing is the tab itself, not a step.
  const title = capitalizeWords(calendarTitle(mode, reference));
  const shownTitle = useRef(title);
  useEffect(() => {
    if (shownTitle.current === title) return;
    shownTitle.current = title;
    announce(title);
  }, [title]);

  const openNewSession = (initialDate?: Date) => setForm({ initialDate, editingSession: null });
  const openSession = (session: Session) => setForm({ editingSession: session });

  return (
    <div className="flex-1 min-h-0 min-w-0 flex flex-col gap-4 p-6 overflow-y-auto">
      <CalendarToolbar
        title={title}
        mode={mode}
        projectFilter={projectFilter}
        filterProjects={filterProjects}
        onPrevious={() => step(-1)}
        onToday={() => setReference(new Date())}
        onNext={() => step(1)}
        onFilterChange={setProjectFilter}
        onModeChange={setMode}
        onAddSession={() => openNewSession(new Date())}
      />

      {mode === "month" ? (
        <MonthPage
          reference={reference}
          todayKey={todayKey}
          totals={totals}
          dailyGoalMin={dailyGoalMin}
          onOpenDay={setSelectedDay}
          onMoveTo={setReference}
        />
      ) : (
        <WeekPage
          reference={reference}
          todayKey={todayKey}
          sessions={sessions}
          projectId={filterProjectId}
          projects={projectMap}
          totals={totals}
          colorTheme={colorTheme}
          onOpenDay={setSelectedDay}
          onEditSession={openSession}
        />
      )}

      <ViewBoundary
        kind="dialog"
        isOpen={selectedDay !== null}
        onClose={() => setSelectedDay(null)}
      >
        <DayDetail
          isOpen={selectedDay !== null}
          dateKey={selectedDay}
          filterProjectId={filterProjectId}
          onClose={() => setSelectedDay(null)}
          onAddSession={openNewSession}
          onEditSession={openSession}
        />
      </ViewBoundary>
      <ViewBoundary kind="dialog" isOpen={form !== null} onClose={() => setForm(null)}>
        <SessionForm
          isOpen={form !== null}
          initialDate={form?.initialDate}
          editingSession={form?.editingSession ?? null}
          onClose={() => setForm(null)}
        />
      </ViewBoundary>
    </div>
  );
}
