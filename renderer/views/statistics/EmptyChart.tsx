import type { LucideIcon } from "lucide-react";

export interface EmptyChartProps {
  icon: LucideIcon;
  text: string;
}

/** What a chart shows in its place when the period holds nothing to draw. */
export function EmptyChart({ icon: Icon, text }: EmptyChartProps) {
  return (
    <div className="h-48 flex flex-col items-center justify-center gap-2 text-slate-500 text-sm">
      <Icon className="w-8 h-8" aria-hidden="true" />
      <p>{text}</p>
    </div>
  );
}
