// The look of the timer's lists on the kit's SelectBox: a compact field with
// the theme's translucent fill, whose box stretches as a flex item of its row.
export const timerSelectBoxClass = "flex";
export const timerSelectClass =
  "min-w-0 bg-white/5 border border-white/10 rounded-lg pl-3 py-1.5 text-sm text-white truncate cursor-pointer";
