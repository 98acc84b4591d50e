import type { LucideIcon } from "lucide-react";

export interface IconButtonProps {
  icon: LucideIcon;
  /** The accessible name; also the tooltip unless `title` is given. */
  label: string;
  /** A tooltip shorter than the name, where the name adds what the row shows beside it. */
  title?: string;
  onClick: () => void;
  /** Size, shape and colours of the button. */
  className: string;
  iconClassName?: string;
}

/** A button that shows only an icon: its name is read out and shown as its tooltip. */
export function IconButton({
  icon: Icon,
  label,
  title = label,
  onClick,
  className,
  iconClassName = "w-4 h-4",
}: IconButtonProps) {
  return (
    <button type="button" title={title} aria-label={label} onClick={onClick} className={className}>
      <Icon aria-hidden="true" className={iconClassName} />
    </button>
  );
}
