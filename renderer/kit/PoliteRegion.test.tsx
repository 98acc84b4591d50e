import { act, render } from "@testing-library/react";
import { useSyncExternalStore } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { announce, announcements } from "../model/announcements";
import { PoliteRegion } from "./PoliteRegion";

// The root's region and an open dialog's show the same messages, as the page does.
function Regions({ dialogFrom }: { dialogFrom?: number }) {
  const { text, serial } = useSyncExternalStore(announcements.subscribe, announcements.getState);
  return (
    <>
      <PoliteRegion text={text} serial={serial} staysLive />
      {dialogFrom !== undefined && <PoliteRegion text={text} serial={serial} after={dialogFrom} />}
    </>
  );
}

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { configurable: true, value: state });
}

let host: FakeHost;
const spoken = () => host.callsOf("accessibility:announce").map((args) => args.text);

beforeEach(() => {
  host = installFakeHost({ label: "main" });
  host.handle("accessibility:announce", () => null);
  setVisibility("visible");
});
afterEach(() => {
  host.uninstall();
  delete (document as { visibilityState?: unknown }).visibilityState;
});

describe("PoliteRegion's messages through the host", () => {
  it("hands each message over once, however many regions show it and however often they draw", async () => {
    const openedAt = announcements.getState().serial;
    const view = render(<Regions dialogFrom={openedAt} />);
    expect(spoken()).toEqual([]);

    act(() => announce("Enfoque iniciado."));
    act(() => announce("Enfoque iniciado."));
    view.rerender(<Regions dialogFrom={openedAt} />);
    view.rerender(<Regions />);
    act(() => announce("Descanso iniciado."));

    await vi.waitFor(() =>
      expect(spoken()).toEqual(["Enfoque iniciado.", "Enfoque iniciado.", "Descanso iniciado."]),
    );
    // A region laid anew shows the last message again, which was told already.
    view.unmount();
    render(<Regions />);
    await Promise.resolve();
    expect(spoken()).toHaveLength(3);
  });

  it("says nothing while the window is hidden, nor later what came then", async () => {
    render(<Regions />);
    setVisibility("hidden");
    act(() => announce("Descanso terminado."));
    setVisibility("visible");
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    act(() => announce("Enfoque iniciado."));
    await vi.waitFor(() => expect(spoken()).toEqual(["Enfoque iniciado."]));
  });

  it("stays silent when the host refuses or has no bridge", async () => {
    const errors = vi.spyOn(console, "error");
    host.handle("accessibility:announce", () => {
      throw "Command accessibility:announce not found";
    });
    render(<Regions />);
    act(() => announce("Enfoque iniciado."));
    await vi.waitFor(() => expect(spoken()).toHaveLength(1));
    host.uninstall();
    act(() => announce("Descanso iniciado."));
    await Promise.resolve();
    expect(errors).not.toHaveBeenCalled();
  });
});
