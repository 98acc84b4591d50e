import clsx from "clsx";
import type { HTMLAttributes, ReactNode } from "react";

export type GlassCardVariant = "default" | "strong" | "subtle";

export interface GlassCardProps extends HTMLAttributes<HTMLDivElement> {
  variant?: GlassCardVariant;
  className?: string;
  children?: ReactNode;
}

const variantClass: Record<GlassCardVariant, string> = {
  default: "glass",
  strong: "glass-strong",
  subtle: "glass-subtle",
};

/**
 * The panel every view puts its content in: a glass surface with a faint
 * highlight along its top edge. Further properties reach the outer element.
 */
export function GlassCard({ variant = "default", className, children, ...rest }: GlassCardProps) {
  return (
    <div
      {...rest}
      className={clsx(
        variantClass[variant] ?? variantClass.default,
        "rounded-glass p-6 relative overflow-hidden",
        className,
      )}
    >
      <div className="absolute top-0 left-6 right-6 h-[1px] bg-gradient-to-r from-transparent via-white/30 to-transparent pointer-events-none" />
      {children}
    </div>
  );
}
