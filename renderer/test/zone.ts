// Cases written for one time zone's clock changes or offsets say so here:
// the page tests run in Madrid and again in Santiago de Chile.
import { afterAll, beforeAll } from "vitest";

function setZone(zone: string | undefined): void {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
}

/**
 * Runs the cases of the enclosing block in one time zone. Tables and
 * fixtures are built before the block runs, so their times must be texts
 * or instants that the cases read themselves.
 */
export function inZone(zone: string): void {
  let previous: string | undefined;
  beforeAll(() => {
    previous = process.env.TZ;
    setZone(zone);
  });
  afterAll(() => setZone(previous));
}

/** Runs a synchronous body in one time zone and restores the zone after it. */
export function withZone<T>(zone: string, body: () => T): T {
  const previous = process.env.TZ;
  setZone(zone);
  try {
    return body();
  } finally {
    setZone(previous);
  }
}
