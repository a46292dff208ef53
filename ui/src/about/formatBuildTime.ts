/** The build moment in the web view's local date and time format; a text that is no date, unchanged. */
export function formatBuildTime(text: string): string {
  const moment = new Date(text);
  return Number.isNaN(moment.getTime()) ? text : moment.toLocaleString();
}
