// A date bound chosen on a one-month calendar; choosing the chosen day again clears it.
import { format } from 'date-fns';
import { CalendarDays } from 'lucide-react';
import { Popover } from 'radix-ui';
import { DayPicker } from 'react-day-picker';
import 'react-day-picker/style.css';
import { useTranslation } from 'react-i18next';

interface DatePickerButtonProps {
  date: Date | null;
  setDate: (date: Date | null) => void;
  placeholder?: string;
  testId?: string;
}

export function DatePickerButton({ date, setDate, placeholder, testId }: DatePickerButtonProps) {
  const { t } = useTranslation();
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <button
          type="button"
          data-testid={testId}
          className="hover:bg-muted inline-flex h-9 w-[140px] items-center gap-2 rounded-lg border px-3 text-sm"
        >
          <CalendarDays className="text-muted-foreground size-4 shrink-0" />
          {date ? (
            <span className="font-mono">{format(date, 'yyyy/MM/dd')}</span>
          ) : (
            <span className="text-muted-foreground truncate">{placeholder ?? t('common.selectDate', '选择日期')}</span>
          )}
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={6}
          className="bg-background-elevated z-60 rounded-xl border p-2 shadow-xl"
        >
          <DayPicker
            className="day-picker"
            mode="single"
            autoFocus
            showOutsideDays
            selected={date ?? undefined}
            defaultMonth={date ?? undefined}
            onSelect={(day) => setDate(day ?? null)}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
