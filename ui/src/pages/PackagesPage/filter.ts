// Which catalogue entries the page shows, grouped by category in catalogue order.
import { ALL, CATEGORIES, type CatalogueEntry, type Category, type CategoryFilter } from './catalogue';

export function matches(entry: CatalogueEntry, filter: CategoryFilter, search: string): boolean {
  if (filter !== ALL && filter !== entry.category) return false;
  const needle = search.toLowerCase();
  return needle === '' || [entry.label, entry.name, entry.description].some((text) => text.toLowerCase().includes(needle));
}

export function groupShown(entries: readonly CatalogueEntry[], filter: CategoryFilter, search: string): [Category, CatalogueEntry[]][] {
  const shown = entries.filter((entry) => matches(entry, filter, search));
  return CATEGORIES.map((category): [Category, CatalogueEntry[]] => [
    category,
    shown.filter((entry) => entry.category === category),
  ]).filter(([, group]) => group.length > 0);
}
