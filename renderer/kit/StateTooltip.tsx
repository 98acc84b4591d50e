import type { ReactNode } from "react";

/**
 * The tooltip of a control whose tooltip follows its state ("Iniciar" or
 * "Pausar"), held by a wrapper rather than by the control. The engine gives
 * a control's own title to the accessibility bus as its description and
 * tells no change of it, so a screen reader would keep reading the first
 * one; the engine's tooltip comes from the nearest titled ancestor all the
 * same. The state itself reaches the bus as the control's pressed state.
 */
export function StateTooltip({ title, children }: { title: string; children: ReactNode }) {
  return (
    <span role="none" title={title} className="inline-flex rounded-full">
      {children}
    </span>
  );
}
