import { APP_KEY_PREFIX } from './appIdentity';
import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { Shell } from './shell/Shell';
import { startPersistence, useStore } from './store/appStore';
import { runStartup } from './startup/startup';
import './styles/themes.css';
import './styles/ui.css';
import './app.css';

startPersistence();

const root = createRoot(document.getElementById('root')!);
// Drawn synchronously so the placeholder goes only once the shell is in the document.
flushSync(() =>
  root.render(
    <StrictMode>
      <Shell />
    </StrictMode>,
  ),
);
document.getElementById('splash')?.remove();
// Read by the start-up benchmark: the shell is in the document from here on.
performance.mark(`${APP_KEY_PREFIX}shell-drawn`);
runStartup(
  () => useStore.getState().settings.closeToTray !== false,
  (listener) =>
    useStore.subscribe((state, previous) => {
      if (state.settings.closeToTray !== previous.settings.closeToTray) listener(state.settings.closeToTray !== false);
    }),
);
