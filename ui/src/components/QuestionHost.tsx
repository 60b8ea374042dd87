// Draws the oldest open question of the program (see questions.ts) as a modal
// box over the window: the message as plain text, a field for a prompt, and
// the buttons in the operator's language. Enter answers yes, Escape no.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { pendingQuestions, questionButtons, subscribeQuestions, type Question } from './questions';
import './components.css';

export function QuestionHost({ language }: { language: string }) {
  const questions = useSyncExternalStore(subscribeQuestions, pendingQuestions);
  const question = questions[0];
  if (!question) return null;
  // A new question starts with a fresh field.
  return <QuestionBox key={question.id} question={question} language={language} />;
}

function QuestionBox({ question, language }: { question: Question; language: string }) {
  const [text, setText] = useState(question.initial);
  const buttons = questionButtons(language);
  const asks = question.kind !== 'alert';
  const yes = () => question.answer(question.kind === 'prompt' ? text : true);
  const no = () => question.answer(question.kind === 'prompt' ? null : false);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        (asks ? no : yes)();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  return (
    <div className="question-backdrop" role="presentation">
      <form
        className="card question"
        role={asks ? 'dialog' : 'alertdialog'}
        aria-modal="true"
        aria-label={question.message}
        data-testid="question"
        data-kind={question.kind}
        data-question={question.id}
        onSubmit={(event) => {
          event.preventDefault();
          yes();
        }}
      >
        <div className="question-text" data-testid="question-text">
          {question.message}
        </div>
        {question.kind === 'prompt' && (
          <input className="input" autoFocus value={text} onChange={(event) => setText(event.target.value)} data-testid="question-input" />
        )}
        <div className="question-buttons">
          {asks && (
            <button type="button" className="btn btn-sm btn-ghost" onClick={no} data-testid="question-cancel">
              {buttons.cancel}
            </button>
          )}
          <button type="submit" className="btn btn-sm btn-primary" autoFocus={question.kind !== 'prompt'} data-testid="question-ok">
            {buttons.ok}
          </button>
        </div>
      </form>
    </div>
  );
}
