// The console's screen as the page's terminal shows it: the home console's window of 80 columns
// and 25 rows, with its tab stops every eight columns.
export const columns = 80;
export const rows = 25;
export const tabStop = 8;
