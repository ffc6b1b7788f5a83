// An outlined text field built from its parts. The library's text field also brings its select
// menu (popover, modal, focus trap) into every script that uses it; the sign-in page is in the
// first script of every start, so it uses this one.
import { useId } from 'react';
import FormControl from '@mui/material/FormControl';
import InputLabel from '@mui/material/InputLabel';
import OutlinedInput from '@mui/material/OutlinedInput';

interface OutlinedFieldProps {
  label: string;
  type: 'email' | 'password' | 'text';
  value: string;
  onChange: (value: string) => void;
  required?: boolean;
  autoFocus?: boolean;
  error?: boolean;
}

export function OutlinedField({ label, type, value, onChange, required, autoFocus, error }: OutlinedFieldProps) {
  const id = useId();
  return (
    <FormControl variant="outlined" fullWidth required={required} error={error}>
      <InputLabel id={`${id}-label`} htmlFor={id}>
        {label}
      </InputLabel>
      <OutlinedInput
        id={id}
        type={type}
        label={label}
        autoFocus={autoFocus}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </FormControl>
  );
}
