import { describe, expect, it } from 'vitest';
import { amountInWords } from './amountInWords';

describe('amount in words', () => {
  it.each<[unknown, string]>([
    [0, 'Zero Rupees'],
    [undefined, 'Zero Rupees'],
    [0.5, 'Zero Rupees and Fifty Paise'],
    [1, 'One Rupees'],
    [19, 'Nineteen Rupees'],
    [20, 'Twenty Rupees'],
    [99, 'Ninety Nine Rupees'],
    [100, 'One Hundred Rupees'],
    [115, 'One Hundred Fifteen Rupees'],
    [1000, 'One Thousand Rupees'],
    [20005, 'Twenty Thousand Five Rupees'],
    [100000, 'One Lakh Rupees'],
    [1050000, 'Ten Lakh Fifty Thousand Rupees'],
    [10000000, 'One Crore Rupees'],
    [123456789.05, 'Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine Rupees and Five Paise'],
    [1500000000, 'One Hundred Fifty Crore Rupees'],
    [10000000000, 'One Thousand Crore Rupees'],
    [-250, 'Two Hundred Fifty Rupees'],
    ['1890.75', 'One Thousand Eight Hundred Ninety Rupees and Seventy Five Paise'],
    // Paise follow the two-decimal amount the document prints beside the words.
    [1.005, 'One Rupees and One Paise'],
    [10.999, 'Eleven Rupees'],
    [0.004, 'Zero Rupees'],
  ])('%s is %s', (amount, words) => {
    expect(amountInWords(amount)).toBe(words);
  });
});
