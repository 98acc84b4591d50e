// The page's calendar arithmetic in one import: date keys, weeks, month
// grids, day slices, day totals, heat levels, the day detail, the overlap
// test and duration texts.
export * from "./calendarDates";
export * from "./calendarSlices";
export * from "./calendarDayDetail";
export * from "./calendarDisplay";
