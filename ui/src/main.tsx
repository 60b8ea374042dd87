import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { runStartup } from './startup/startup';
import './app.css';

const root = createRoot(document.getElementById('root')!);
// Drawn synchronously so the placeholder goes only once the shell is in the document.
flushSync(() =>
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
document.getElementById('splash')?.remove();
runStartup();
