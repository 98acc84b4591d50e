import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { ResetConfirmProps } from "./ResetConfirm";
import { endPage, preparePage, type Page } from "../../root/rootTestKit";
import type { Session } from "../../model/types";
import { backKeyHint } from "./FocusRating";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const recorded: Session = {
  id: "sess_1",
  projectId: "proj-deepwork",
  startedAt: "2026-12-15T08:35:00.000Z",
  endedAt: "2026-12-15T09:00:00.000Z",
  durationSec: 1500,
  type: "pomodoro",
  note: "",
};

/** A page whose document holds one recorded session, with the dialog (or the whole root) rendered. */
async function openPage(options: { session?: Partial<Session>; root?: boolean } = {}) {
  const prepared = await preparePage();
  page = prepared;
  const stored = prepared.storage.document();
  stored.sessions = [{ ...recorded, ...options.session }];
  prepared.storage.setDocument(stored);
  if (options.root) {
    prepared.appParts.ResetConfirm = (props: ResetConfirmProps) =>
      props.isOpen ? <div data-testid="reset-confirm" /> : null;
    render(<prepared.App />);
    await prepared.flush();
  } else {
    // Without the root nothing applies the theme, which is what shows the page.
    document.documentElement.style.visibility = "visible";
    const { FocusRating } = await import("./FocusRating");
    render(<FocusRating />);
    void prepared.useDataStore.getState().loadData();
    await prepared.flush();
  }
  return prepared;
}

function askFor(target: Page, sessionId: string | null) {
  act(() => target.useDataStore.getState().setPendingRatingSession(sessionId));
}

const dialog = () => screen.queryByRole("dialog", { name: "¿Cómo fue tu concentración?" });
const note = () => screen.getByPlaceholderText("¿Qué ayudó o dificultó tu concentración?");
const storedSession = (target: Page) =>
  (target.storage.document().sessions as Session[]).find((item) => item.id === "sess_1");

/** A key press as the engine delivers it; answers whether the default action survived. */
function typeKey(target: Element, key: string, code = key) {
  let kept = true;
  act(() => {
    kept = fireEvent.keyDown(target, { key, code });
  });
  return kept;
}

describe("the rating dialog", () => {
  it("shows itself only while the awaited session exists, named by its title, with 3 focused", async () => {
    const opened = await openPage();
    expect(dialog()).toBeNull();
    askFor(opened, "sess_gone");
    expect(dialog()).toBeNull();
    expect(opened.useDataStore.getState().pendingRatingSessionId).toBe("sess_gone");

    askFor(opened, "sess_1");
    expect(dialog()).toBeInTheDocument();
    expect(screen.getByText("Valora esta sesión del 1 al 5. Puedes responder con el teclado."));
    const ratings = [1, 2, 3, 4, 5].map((n) =>
      screen.getByRole("button", { name: `Valoración ${n} de 5` }),
    );
    expect(ratings.map((button) => button.title)).toEqual([
      "1 de 5",
      "2 de 5",
      "3 de 5",
      "4 de 5",
      "5 de 5",
    ]);
    expect(ratings[2]).toHaveFocus();
    expect(note()).toHaveAttribute("maxLength", "500");
    expect(note()).toHaveAttribute("rows", "2");
  });

  it("takes the keyboard back with F6 from the window below, and says so", async () => {
    const opened = await openPage();
    const below = document.body.appendChild(document.createElement("button"));
    askFor(opened, "sess_1");
    expect(screen.getByText(backKeyHint)).toBeInTheDocument();
    below.focus();
    expect(typeKey(below, "F6")).toBe(false);
    expect(screen.getByRole("button", { name: "Valoración 3 de 5" })).toHaveFocus();
    // Inside the dialog the key is the engine's.
    expect(typeKey(note(), "F6")).toBe(true);
    below.remove();
  });

  it("rates with the typed digit while the focus is on the buttons", async () => {
    const opened = await openPage();
    askFor(opened, "sess_1");
    expect(typeKey(screen.getByRole("button", { name: "Valoración 3 de 5" }), "3", "Digit3")).toBe(
      false,
    );
    await opened.flush();
    expect(dialog()).toBeNull();
    expect(opened.useDataStore.getState().pendingRatingSessionId).toBeNull();
    expect(storedSession(opened)).toMatchObject({ focusRating: 3 });
    expect(storedSession(opened)).not.toHaveProperty("focusNote");
  });

  it("takes digits in the note as text, and stores the note trimmed with a click", async () => {
    const opened = await openPage();
    askFor(opened, "sess_1");
    expect(typeKey(note(), "4", "Digit4")).toBe(true);
    await opened.flush();
    expect(dialog()).toBeInTheDocument();
    fireEvent.change(note(), { target: { value: "  4 avisos del móvil  " } });
    fireEvent.click(screen.getByRole("button", { name: "Valoración 2 de 5" }));
    await opened.flush();
    expect(dialog()).toBeNull();
    expect(storedSession(opened)).toMatchObject({
      focusRating: 2,
      focusNote: "4 avisos del móvil",
    });
  });

  it("starts from the session's stored note and removes it when only blanks are left", async () => {
    const opened = await openPage({ session: { focusRating: 4, focusNote: "Música" } });
    askFor(opened, "sess_1");
    expect(note()).toHaveValue("Música");
    fireEvent.change(note(), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Valoración 5 de 5" }));
    await opened.flush();
    expect(storedSession(opened)?.focusRating).toBe(5);
    expect(storedSession(opened)).not.toHaveProperty("focusNote");
  });

  it.each([
    [
      "Escape on a button",
      () => typeKey(screen.getByRole("button", { name: "Valoración 3 de 5" }), "Escape"),
    ],
    ["Escape in the note", () => typeKey(note(), "Escape")],
    [
      "the close button",
      () => fireEvent.click(screen.getByRole("button", { name: "Omitir valoración" })),
    ],
    ["Omitir", () => fireEvent.click(screen.getByRole("button", { name: "Omitir" }))],
  ])("skips with %s, storing no rating", async (_how, skip) => {
    const opened = await openPage();
    askFor(opened, "sess_1");
    fireEvent.change(note(), { target: { value: "no se guarda" } });
    skip();
    await opened.flush();
    expect(dialog()).toBeNull();
    expect(opened.useDataStore.getState().pendingRatingSessionId).toBeNull();
    expect(storedSession(opened)).toEqual(recorded);
    expect(opened.storage.saves()).toEqual([]);
  });

  it("keeps the form and shows the store's error when the save fails, and closes once one works", async () => {
    const opened = await openPage();
    askFor(opened, "sess_1");
    fireEvent.change(note(), { target: { value: "Buena racha" } });
    opened.storage.answerFailure("No queda espacio en el disco (os error 28)");
    fireEvent.click(screen.getByRole("button", { name: "Valoración 4 de 5" }));
    await opened.flush();
    expect(dialog()).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "No queda espacio en el disco (os error 28)",
    );
    expect(note()).toHaveValue("Buena racha");
    expect(opened.useDataStore.getState().pendingRatingSessionId).toBe("sess_1");

    opened.storage.answerFailure(null);
    fireEvent.click(screen.getByRole("button", { name: "Valoración 4 de 5" }));
    await opened.flush();
    expect(dialog()).toBeNull();
    expect(storedSession(opened)).toMatchObject({ focusRating: 4, focusNote: "Buena racha" });
  });

  it("gives the focus back to where it was once answered", async () => {
    const opened = await openPage();
    document.body.insertAdjacentHTML("beforeend", '<input id="nota-fase" />');
    const field = document.getElementById("nota-fase")!;
    field.focus();
    askFor(opened, "sess_1");
    expect(screen.getByRole("button", { name: "Valoración 3 de 5" })).toHaveFocus();
    typeKey(screen.getByRole("button", { name: "Valoración 3 de 5" }), "Escape");
    expect(field).toHaveFocus();
    field.remove();
  });

  it("fills the note again for the next awaited session", async () => {
    const opened = await openPage({ session: { focusNote: "primera" } });
    askFor(opened, "sess_1");
    fireEvent.change(note(), { target: { value: "escrito y omitido" } });
    fireEvent.click(screen.getByRole("button", { name: "Omitir" }));
    askFor(opened, "sess_1");
    expect(note()).toHaveValue("primera");
  });
});

describe("the rating dialog's keys and the page's shortcuts", () => {
  it("keeps Escape, Space and Enter from the root, so the running timer is neither reset nor toggled", async () => {
    const opened = await openPage({ root: true });
    act(() => opened.useTimerStore.getState().start());
    askFor(opened, "sess_1");
    const three = screen.getByRole("button", { name: "Valoración 3 de 5" });
    expect(three).toHaveFocus();

    // Space and Enter keep their default action: they press the button.
    expect(typeKey(three, " ", "Space")).toBe(true);
    expect(typeKey(three, "Enter")).toBe(true);
    typeKey(note(), " ", "Space");
    expect(opened.useTimerStore.getState().status).toBe("running");

    typeKey(note(), "Escape");
    expect(screen.queryByTestId("reset-confirm")).toBeNull();
    expect(dialog()).toBeNull();
    expect(opened.useTimerStore.getState().status).toBe("running");
  });

  it("leaves keys outside the dialog to the root: its backdrop does not hold the page", async () => {
    const opened = await openPage({ root: true });
    act(() => opened.useTimerStore.getState().start());
    askFor(opened, "sess_1");
    typeKey(document.body, "Escape");
    expect(screen.getByTestId("reset-confirm")).toBeInTheDocument();
    expect(dialog()).toBeInTheDocument();
    expect(dialog()?.parentElement).toHaveClass("pointer-events-none");
  });
});
