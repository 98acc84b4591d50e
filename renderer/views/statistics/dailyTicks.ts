// Which day labels the daily chart's horizontal axis shows. The chart has a
// bar for each day of the period, up to 367, and a label for each would
// overlap; left to itself the chart library measures every label in the
// document to thin them, which on the year cost more than drawing the bars.
// The labels are short ("31 Ago"), so an upper bound of their width is known
// without measuring, and the thinning is worked out from the plotting
// area's width alone: every so many days, the first and the last day always.

/** The labels' font size in pixels (see axisTick). */
export const dayLabelFontSize = 10;
/** The least room between two labels, in pixels. */
export const dayLabelGap = 8;
/**
 * An upper bound of a character's width at the labels' size: digits and
 * lowercase letters of the page's sans-serif faces are about 0.55 em, a
 * capital 0.7 em, a space 0.3 em; the bound is kept above all of them.
 */
const charWidthEm = 0.7;

/** The width a label is taken to need, in pixels, a little more than it does. */
export function dayLabelWidth(label: string): number {
  return Math.ceil(label.length * charWidthEm * dayLabelFontSize);
}

export interface DayTick {
  /** The day's place in the series. */
  index: number;
  /** The centre of its label, from the plotting area's left edge. */
  x: number;
}

/**
 * The labels to show for `labels.length` days drawn as equal bands across
 * `plotWidth` pixels, each centred under its day and moved inwards just
 * enough to stay inside the plotting area. The first and the last day are
 * always shown; between them, every `stride`th day, the smallest stride at
 * which no two labels come closer than the gap, the first one moved inwards
 * included, so that the labels stand evenly. A label too close to the last
 * one gives way to it.
 */
export function dayTicks(labels: readonly string[], plotWidth: number): DayTick[] {
  const count = labels.length;
  if (count === 0) return [];
  const band = plotWidth / count;
  const widest = Math.max(...labels.map(dayLabelWidth));
  const place = (index: number): DayTick => {
    const centre = (index + 0.5) * band;
    const half = dayLabelWidth(labels[index]) / 2;
    return { index, x: Math.max(half, Math.min(plotWidth - half, centre)) };
  };
  const apart = (left: DayTick, right: DayTick) =>
    right.x - dayLabelWidth(labels[right.index]) / 2 >=
    left.x + dayLabelWidth(labels[left.index]) / 2 + dayLabelGap;

  const ticks = [place(0)];
  if (count === 1) return ticks;
  const firstShift = ticks[0].x - 0.5 * band;
  const stride = Math.max(1, Math.ceil((widest + dayLabelGap + firstShift) / band));
  for (let index = stride; index < count - 1; index += stride) {
    const tick = place(index);
    if (apart(ticks[ticks.length - 1], tick)) ticks.push(tick);
  }
  const last = place(count - 1);
  while (ticks.length > 1 && !apart(ticks[ticks.length - 1], last)) ticks.pop();
  ticks.push(last);
  return ticks;
}
