import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { listen } from "./host";
import { installFakeHost, type FakeHost } from "../test/fakeHost";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(() => host.uninstall());

/** Holds the host's answers to `event:listen` until the test gives them. */
function heldRegistrations() {
  const answers: { accept(): void; refuse(text: string): void }[] = [];
  host.handle("event:listen", (args) => {
    return new Promise((resolve, reject) => {
      answers.push({
        accept() {
          host.listening.add(String(args.event));
          resolve(null);
        },
        refuse: reject,
      });
    });
  });
  /** The answer of the n-th registration, once the page has asked for it. */
  return async (n: number) => {
    await vi.waitFor(() => expect(answers.length).toBeGreaterThan(n));
    return answers[n];
  };
}

// React's strict mode mounts, cleans up and mounts every effect at start-up,
// so a second handler of a name always joins the first one's registration
// while the host has not answered it yet.
describe("handlers that join a registration still under way", () => {
  it("complete only once the host has answered, and keep listening when the first leaves", async () => {
    const answer = heldRegistrations();
    const first = vi.fn();
    const second = vi.fn();
    let answered = false;
    let secondEarly: boolean | undefined;
    const stopFirst = listen("quillmet:mini-action", first);
    const stopSecond = listen("quillmet:mini-action", second).then((stop) => {
      secondEarly = !answered;
      return stop;
    });
    const registration = await answer(0);
    answered = true;
    registration.accept();
    (await stopFirst)();
    const stop = await stopSecond;
    expect(secondEarly).toBe(false);

    host.deliver("quillmet:mini-action", { kind: "toggle" });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    expect(host.callsOf("event:listen")).toHaveLength(1);
    expect(host.callsOf("event:unlisten")).toEqual([]);
    stop();
  });

  it("fail with a refused registration, and the next listen of the name asks the host again", async () => {
    const answer = heldRegistrations();
    const refused = [vi.fn(), vi.fn()];
    const attempts = refused.map((handler) => listen("quillmet:global-shortcut", handler));
    (await answer(0)).refuse("El anfitrión no responde");
    for (const attempt of attempts) await expect(attempt).rejects.toBe("El anfitrión no responde");

    const later = vi.fn();
    const listening = listen("quillmet:global-shortcut", later);
    (await answer(1)).accept();
    const stop = await listening;
    host.deliver("quillmet:global-shortcut");
    expect(later).toHaveBeenCalledTimes(1);
    for (const handler of refused) expect(handler).not.toHaveBeenCalled();
    expect(host.callsOf("event:listen")).toHaveLength(2);
    stop();
    expect(host.callsOf("event:unlisten")).toEqual([{ event: "quillmet:global-shortcut" }]);
  });
});
