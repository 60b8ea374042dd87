// The masked password question: the web view's own prompt would show the text.
import { useState } from 'react';

interface Props {
  user: string;
  onAnswer(password: string | null): void;
}

export function PasswordDialog({ user, onAnswer }: Props) {
  const [password, setPassword] = useState('');
  return (
    <div className="usr-dialog-backdrop" role="presentation" onMouseDown={() => onAnswer(null)}>
      <form
        className="usr-dialog card"
        role="dialog"
        aria-modal="true"
        aria-label={`${user} 비밀번호 변경`}
        onMouseDown={(event) => event.stopPropagation()}
        onSubmit={(event) => {
          event.preventDefault();
          onAnswer(password);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onAnswer(null);
        }}
        data-testid="users-password-dialog"
      >
        <label className="usr-dialog-label" htmlFor="usr-new-password">
          {user}의 새 비밀번호를 입력하세요:
        </label>
        <input
          id="usr-new-password"
          className="input"
          type="password"
          autoComplete="new-password"
          autoFocus
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          data-testid="users-password-input"
        />
        <div className="usr-dialog-buttons">
          <button type="button" className="btn btn-sm btn-ghost" onClick={() => onAnswer(null)}>
            취소
          </button>
          <button type="submit" className="btn btn-sm btn-primary" data-testid="users-password-ok">
            확인
          </button>
        </div>
      </form>
    </div>
  );
}
