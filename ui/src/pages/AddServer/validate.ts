// The checks run before a test and before a save. Only what a login cannot
// do without is checked; numbers, root password, tags and database fields
// go to the core as they are.
import { usesKeyFile, usesPassword, type ServerForm } from './serverForm';

export type CheckedField = 'name' | 'host' | 'username' | 'password' | 'keyPath';

/** Message per field; empty when the form may be tested and saved. */
export type FormErrors = Partial<Record<CheckedField, string>>;

export function validate(form: ServerForm): FormErrors {
  const errors: FormErrors = {};
  if (form.name.trim() === '') errors.name = '서버 이름을 입력하세요';
  if (form.host.trim() === '') errors.host = '호스트를 입력하세요';
  if (form.username.trim() === '') errors.username = '사용자명을 입력하세요';
  // Blanks are valid password characters, so only a truly empty password is missing.
  if (usesPassword(form.authKind) && form.password === '') errors.password = '비밀번호를 입력하세요';
  if (usesKeyFile(form.authKind) && form.keyPath.trim() === '') errors.keyPath = '키 파일 경로를 입력하세요';
  return errors;
}

export function hasErrors(errors: FormErrors): boolean {
  return Object.keys(errors).length > 0;
}
