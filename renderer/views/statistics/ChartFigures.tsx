import { useMemo } from "react";

export interface ChartFiguresProps {
  /** Says what the table holds. */
  caption: string;
  /** The headers of the two columns: what each row is and its value. */
  columns: readonly [string, string];
  rows: readonly (readonly [string, string])[];
  /** One sentence with what the chart shows at a glance. */
  summary: string;
}

/**
 * A chart's figures as text, for whoever cannot see the drawing: a short
 * summary and the values in a table, both visually hidden. The drawing is
 * an image to assistive technology; this is what it reads instead.
 */
export function ChartFigures({ caption, columns, rows, summary }: ChartFiguresProps) {
  const body = useMemo(
    () =>
      rows.map(([what, value], index) => (
        <tr key={index}>
          <th scope="row">{what}</th>
          <td>{value}</td>
        </tr>
      )),
    [rows],
  );
  return (
    <div className="sr-only">
      <p>{summary}</p>
      <table>
        <caption>{caption}</caption>
        <thead>
          <tr>
            <th scope="col">{columns[0]}</th>
            <th scope="col">{columns[1]}</th>
          </tr>
        </thead>
        <tbody>{body}</tbody>
      </table>
    </div>
  );
}

/** Hours as the charts' figures say them: "1.5 h". */
export function hoursText(hours: number): string {
  return `${Number.isFinite(hours) ? hours : 0} h`;
}
