import type { ComponentType } from "react";
import { describe, expect, it, vi } from "vitest";
import { lazyView, viewIsPending } from "./lazyView";

describe("lazyView", () => {
  it("is pending until its script has arrived, fetched once however often it is asked for", async () => {
    const Loaded: ComponentType = () => null;
    let arrive!: (view: ComponentType) => void;
    const load = vi.fn(() => new Promise<ComponentType>((resolve) => (arrive = resolve)));
    const { View, preload } = lazyView(load);
    expect(load).not.toHaveBeenCalled();
    expect(viewIsPending(View)).toBe(true);

    const first = preload();
    const second = preload();
    expect(load).toHaveBeenCalledTimes(1);
    arrive(Loaded);
    await Promise.all([first, second]);
    expect(viewIsPending(View)).toBe(false);
  });

  it("never counts a view drawn in the page's own script, or none, as pending", () => {
    expect(viewIsPending(() => null)).toBe(false);
    expect(viewIsPending(undefined)).toBe(false);
  });
});
