export interface EstimateFigureProps {
  title: string;
  value: string | number;
}

/** One small card of the estimation summary. */
export function EstimateFigure({ title, value }: EstimateFigureProps) {
  return (
    <div className="glass-subtle rounded-glass-sm p-4">
      <p className="text-xs text-slate-400">{title}</p>
      <p className="mt-1 text-xl font-bold text-white">{value}</p>
    </div>
  );
}
