// The application theme lives in the root element's data-theme attribute;
// every colour of the UI is a custom property that the theme defines.
export function applyTheme(theme: string): void {
  if (typeof document !== 'undefined') document.documentElement.dataset.theme = theme;
}
