// What the Sites page holds for each server (its editor, its removal card, a
// message), kept outside the page: it is shown only for its own server, and
// an unsaved edit or a removal's log is still there when the operator comes
// back from another server or another page.
import { useCallback, useSyncExternalStore } from 'react';

type Listener = () => void;

export class ServerViews<V> {
  private views = new Map<string, V>();
  private listeners = new Set<Listener>();

  constructor(private readonly empty: V) {}

  get(serverId: string | null): V {
    return (serverId !== null && this.views.get(serverId)) || this.empty;
  }

  update(serverId: string, change: (previous: V) => V): void {
    this.views.set(serverId, change(this.get(serverId)));
    this.listeners.forEach((listener) => listener());
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

/** The view of `serverId`, redrawn when it changes. */
export function useServerView<V>(views: ServerViews<V>, serverId: string | null): V {
  const read = useCallback(() => views.get(serverId), [views, serverId]);
  return useSyncExternalStore(views.subscribe, read);
}
