import { describe, expect, it } from 'vitest';
import { LANGUAGES, text } from './texts';

describe('text', () => {
  it.each([
    ['settings.title', 'ko', '설정'],
    ['settings.title', 'en', 'Settings'],
    ['settings.title', 'ja', '設定'],
    // Languages without texts of this page fall back to Korean, not English.
    ['settings.title', 'zh', '설정'],
    ['settings.importSuccess', 'vi', '개의 서버를 가져왔습니다.'],
    ['settings.importSuccess', 'en', ' server(s) imported.'],
    ['settings.sec30', 'ja', '秒'],
    // An id without an entry shows itself.
    ['settings.nothing', 'en', 'settings.nothing'],
  ])('%s in %s is "%s"', (id, language, expected) => {
    expect(text(id, language)).toBe(expected);
  });

  it('offers ten languages, Korean first', () => {
    expect(LANGUAGES.map((language) => language.code)).toEqual(['ko', 'en', 'ja', 'zh', 'es', 'de', 'fr', 'pt', 'ru', 'vi']);
  });
});
