import clsx from "clsx";
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { GlassCard } from "../../kit/GlassCard";

export interface SettingsCardProps {
  icon: LucideIcon;
  title: string;
  /** Shown at the right end of the heading row. */
  action?: ReactNode;
  className?: string;
  children?: ReactNode;
}

/** One card of a settings tab: a small icon and a heading over its rows. */
export function SettingsCard({
  icon: Icon,
  title,
  action,
  className,
  children,
}: SettingsCardProps) {
  return (
    <GlassCard className={clsx("min-w-0 flex flex-col gap-4", className)}>
      <div className="flex items-center justify-between gap-3 flex-wrap">
        <h3 className="flex items-center gap-2 text-base font-semibold text-white">
          <Icon aria-hidden="true" className="w-4 h-4 shrink-0 text-violet-400" />
          {title}
        </h3>
        {action}
      </div>
      {children}
    </GlassCard>
  );
}
