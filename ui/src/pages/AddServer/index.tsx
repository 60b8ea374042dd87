// The server editor: "add-server" registers a new server, "edit-server"
// edits the active one. The form is filled afresh whenever the mode or the
// active server changes, so what is saved always belongs to the server shown.
import { secretsLoaded, useStore } from '../../shell/pageContract';
import { useEffect, useState } from 'react';
import { ServerEditor } from './ServerEditor';
import './AddServer.css';

// Stored secrets arrive shortly after start; an editor opened before then refills once they are in.
let secretsReady = false;
void secretsLoaded.then(() => {
  secretsReady = true;
});

function useSecretsReady(): boolean {
  const [ready, setReady] = useState(secretsReady);
  useEffect(() => {
    if (ready) return;
    let live = true;
    void secretsLoaded.then(() => live && setReady(true));
    return () => {
      live = false;
    };
  }, [ready]);
  return ready;
}

export default function AddServer() {
  const editing = useStore((state) => state.currentPage === 'edit-server');
  const activeServerId = useStore((state) => state.activeServerId);
  const ready = useSecretsReady();
  // A new key mounts a fresh editor: unsaved input, errors and the last test result go with the old one.
  const formKey = `${editing ? 'edit' : 'new'}|${activeServerId ?? ''}|${editing && ready}`;
  return <ServerEditor key={formKey} editedId={editing ? activeServerId : null} />;
}
