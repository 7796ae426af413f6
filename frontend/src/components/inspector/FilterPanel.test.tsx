import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { filterStore } from '../../stores/filterStore';
import { FilterPanel } from './FilterPanel';

const query = () => filterStore.getState().searchQuery;

describe('FilterPanel search', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    filterStore.getState().resetFiltersAndSearch();
  });
  afterEach(() => vi.useRealTimers());

  it('writes the text 200 ms after the last edit, and follows the store', () => {
    render(<FilterPanel />);
    const field = screen.getByTestId<HTMLInputElement>('filter-search');
    fireEvent.change(field, { target: { value: 'ha' } });
    act(() => {
      vi.advanceTimersByTime(150);
    });
    fireEvent.change(field, { target: { value: 'harb' } });
    act(() => {
      vi.advanceTimersByTime(199);
    });
    expect(query()).toBe('');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(query()).toBe('harb');

    act(() => filterStore.getState().setSearchQuery('elsewhere'));
    expect(field.value).toBe('elsewhere');
  });

  it('drops a pending write when the panel goes away', () => {
    const { unmount } = render(<FilterPanel />);
    fireEvent.change(screen.getByTestId('filter-search'), { target: { value: 'late' } });
    unmount();
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(query()).toBe('');
  });
});
