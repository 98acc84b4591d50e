// jsdom lays nothing out and has no ResizeObserver, so charts inside a
// responsive container would never be drawn. This gives every observed
// element a fixed size, reported at once.
export function giveChartsASize(width = 800, height = 256): () => void {
  const original = globalThis.ResizeObserver;
  class FixedSizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {}
    observe(target: Element) {
      const entry = { target, contentRect: { width, height } } as unknown as ResizeObserverEntry;
      this.callback([entry], this as unknown as ResizeObserver);
    }
    unobserve() {}
    disconnect() {}
  }
  globalThis.ResizeObserver = FixedSizeObserver as unknown as typeof ResizeObserver;
  return () => {
    globalThis.ResizeObserver = original;
  };
}
