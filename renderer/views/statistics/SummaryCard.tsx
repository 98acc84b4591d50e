import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { GlassCard } from "../../kit/GlassCard";

export interface SummaryCardProps {
  title: string;
  icon: LucideIcon;
  /** The card's main figure. */
  children: ReactNode;
  /** The line under the figure. */
  footer: ReactNode;
}

/** One of the four figure cards at the top of the statistics. */
export function SummaryCard({ title, icon: Icon, children, footer }: SummaryCardProps) {
  return (
    <GlassCard className="flex flex-col gap-3 min-w-0">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-xs font-semibold uppercase tracking-wider text-slate-400">{title}</h3>
        <Icon className="w-4 h-4 text-violet-400 shrink-0" aria-hidden="true" />
      </div>
      <div className="text-2xl font-bold text-white truncate">{children}</div>
      <div className="text-xs text-slate-400 flex items-center gap-1.5 min-w-0">{footer}</div>
    </GlassCard>
  );
}
